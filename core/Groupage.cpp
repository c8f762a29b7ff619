#include "Groupage.h"

#include "Avis.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Ini.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>

namespace {

const QString kQuorl = QStringLiteral("Quorl.ini");
const QString kProgramme = QStringLiteral("telbun.exe");

// Stops a program that outlived the wait, so that it writes nothing more once we have given up on it.
void arreter(QProcess& p)
{
    p.kill();
    p.waitForFinished(5000);
}

// The busy cursor for the length of the run, restored however the run ends.
class Attente
{
public:
    explicit Attente(Groupage::Interlocuteur& i) : m_i(i) { m_i.debutAttente(); }
    ~Attente() { finir(); }
    Attente(const Attente&) = delete;
    Attente& operator=(const Attente&) = delete;
    void finir()
    {
        if (!m_fini)
            m_i.finAttente();
        m_fini = true;
    }

private:
    Groupage::Interlocuteur& m_i;
    bool m_fini = false;
};

} // namespace

namespace Groupage {

void Interlocuteur::message(const QString& texte, const QString& titre, Icone icone)
{
    Avis::afficher(texte, titre, icone);
}

int ExecuterEtAttendre(const QString& programme, const QStringList& arguments, const QString& dossierTravail,
                       Interlocuteur& interlocuteur, int descripteurTransmis)
{
    using std::chrono::milliseconds;
    if (programme.contains(QLatin1Char('/')) && !QFileInfo(programme).isFile())
        throw Erreur(kProgrammeIntrouvable, QStringLiteral("Programme introuvable : %1").arg(programme));
    if (!dossierTravail.isEmpty() && !QFileInfo(dossierTravail).isDir())
        throw Erreur(kLancementImpossible, QStringLiteral("Dossier de travail introuvable : %1").arg(dossierTravail));

    QProcess p;
    p.setProgram(programme);
    p.setArguments(arguments);
    p.setWorkingDirectory(dossierTravail);
    // Nobody reads what it prints: a full pipe must never block it.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // Opened close-on-exec, so that no other program inherits it: the flag is cleared in this child only, between
    // its fork and its start.
    if (descripteurTransmis >= 0)
        p.setChildProcessModifier([descripteurTransmis] { ::fcntl(descripteurTransmis, F_SETFD, 0); });
    p.start();
    if (!p.waitForStarted(-1))
        throw Erreur(kLancementImpossible, QStringLiteral("Le programme ne peut pas être lancé : %1").arg(programme));

    const milliseconds delai = interlocuteur.delai();
    QElapsedTimer chrono;
    chrono.start();
    while (!p.waitForFinished(50) && p.state() != QProcess::NotRunning) {
        const milliseconds ecoule(chrono.elapsed());
        if (ecoule >= delai) {
            arreter(p);
            throw Erreur(kDelaiDepasse,
                         QStringLiteral("Le programme %1 n'a pas fini après %2 secondes ; il a été arrêté.")
                             .arg(programme)
                             .arg(static_cast<double>(delai.count()) / 1000.0));
        }
        if (interlocuteur.abandonner(programme, ecoule)) {
            arreter(p);
            throw Erreur(kAttenteAbandonnee,
                         QStringLiteral("Attente abandonnée : le programme %1 a été arrêté.").arg(programme));
        }
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString dossierDe(const QString& chemin)
{
    const qsizetype i = chemin.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : chemin.left(i + 1);
}

QString remplacerExtension(const QString& chemin, const QString& extension)
{
    const qsizetype debutNom = chemin.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype point = chemin.lastIndexOf(QLatin1Char('.'));
    return (point >= debutNom ? chemin.left(point) : chemin) + extension;
}

bool EcrireIniGroupeur(const QString& fichierEntree, const QString& dossier)
{
    const QString ini = dossier + QLatin1Char('/') + kQuorl;
    const QString general = QStringLiteral("Général");
    const QString resultats = QStringLiteral("Résultats");
    // Every key is written even when one is refused, so that the counters of an earlier run never remain; all in one
    // write of the file, which a grouping of one line would otherwise wait for seven times.
    QList<Module6::ValeurIni> valeurs = {{general, QStringLiteral("RepTab"), dossier + QLatin1Char('/')},
                                         {general, QStringLiteral("FicEnt"), fichierEntree},
                                         {general, QStringLiteral("RepSor"), dossierDe(fichierEntree)}};
    for (const char* cle : {"NbLus", "NbErrBloq", "NbErrNonBloq", "NbErrForm"})
        valeurs.append({resultats, QLatin1String(cle), QStringLiteral("0")});
    return Module6::EcrireIni(ini, valeurs);
}

bool LancerGroupeur(const QString& fichierEntree, const QString& dossierDonne, Interlocuteur& interlocuteur)
{
    const auto echec = [&](const QString& texte) {
        interlocuteur.message(texte, QStringLiteral("Groupage"), Interlocuteur::Icone::Exclamation);
        return false;
    };
    QString dossier = dossierDonne.trimmed();
    while (dossier.size() > 1 && dossier.endsWith(QLatin1Char('/')))
        dossier.chop(1);
    if (dossier.isEmpty())
        return echec(QStringLiteral("Le dossier de la fonction de groupage n'est pas renseigné."));

    // The outputs of an earlier run must never be taken for those of this one.
    for (const QString& ext : {QStringLiteral(".grp"), QStringLiteral(".err")}) {
        const QString ancien = Environnement::trouverFichier(remplacerExtension(fichierEntree, ext));
        if (QFileInfo::exists(ancien) && !QFile::remove(ancien))
            return echec(QStringLiteral("Le résultat d'un groupage précédent ne peut pas être effacé :\r\n") + ancien);
    }
    if (!EcrireIniGroupeur(fichierEntree, dossier))
        return echec(QStringLiteral("Le fichier de paramètres du groupage ne peut pas être écrit :\r\n") + dossier +
                     QLatin1Char('/') + kQuorl);

    Attente attente(interlocuteur);
    interlocuteur.traiterEvenements();
    try {
        ExecuterEtAttendre(Environnement::trouverFichier(dossier + QLatin1Char('/') + kProgramme), {}, dossier,
                           interlocuteur);
    } catch (const Erreur& e) {
        attente.finir();
        return echec(TextesErreurs::message(e));
    }
    return true;
}

} // namespace Groupage
