#include "Fusion.h"

#include "Environnement.h"
#include "Erreur.h"
#include "FichiersTravail.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <optional>

namespace {

std::chrono::milliseconds g_pause{20000};

// A merge file's size when the merge started; empty when it did not exist.
struct Etat
{
    QString chemin;
    std::optional<qint64> taille;
};

Etat noter(const QString& chemin)
{
    const QFileInfo info(chemin);
    return {chemin, info.exists() ? std::optional<qint64>(info.size()) : std::nullopt};
}

// Only this merge's appends go.
void retablir(const Etat& e)
{
    if (!e.taille) {
        QFile::remove(e.chemin);
        return;
    }
    QFile f(e.chemin);
    if (f.size() > *e.taille)
        (void)f.resize(*e.taille);
}

} // namespace

std::chrono::milliseconds Fusion::pause()
{
    return g_pause;
}

void Fusion::definirPause(std::chrono::milliseconds pause)
{
    g_pause = pause;
}

bool Fusion::fusionner(const QStringList& patients, const QStringList& sejours)
{
    const QString dossier = FichiersTravail::dossierTemp();
    if (patients.isEmpty() && sejours.isEmpty())
        return true;
    const auto fichier = [&dossier](const QString& nom) {
        return Environnement::trouverFichier(QDir(dossier).filePath(nom));
    };
    const QString fusionP = fichier(kFusionPatients);
    const QString fusionS = fichier(kFusionSejours);
    const QString sortie = fichier(kSortie);
    const Etat etatP = noter(fusionP);
    const Etat etatS = noter(fusionS);

    struct Run
    {
        const QString& chargeur;
        const QStringList& fichiers;
        const QString& fusion;
    };
    for (const Run& r : {Run{kChargeurPatients, patients, fusionP}, Run{kChargeurSejours, sejours, fusionS}}) {
        for (int i = 0; i < r.fichiers.size(); ++i) {
            try {
                LancerChargeur(r.chargeur, r.fichiers[i], i + 1, r.fusion, sortie);
            } catch (const Erreur& e) {
                retablir(etatP);
                retablir(etatS);
                m_interlocuteur.message(QStringLiteral("La fusion a été interrompue : %1, fichier %2 (%3)\r\n%4")
                                            .arg(r.chargeur)
                                            .arg(i + 1)
                                            .arg(r.fichiers[i], e.description()),
                                        QStringLiteral("Information"), Icone::Exclamation);
                return false;
            }
        }
    }
    return true;
}

void Fusion::LancerChargeur(const QString& chargeur, const QString& fichierDonnees, int numero, const QString& fusion,
                            const QString& sortie)
{
    struct Attente
    {
        Groupage::Interlocuteur& i;
        explicit Attente(Groupage::Interlocuteur& in) : i(in)
        {
            i.debutAttente();
            i.traiterEvenements();
        }
        ~Attente()
        {
            i.traiterEvenements();
            i.finAttente();
        }
        Attente(const Attente&) = delete;
        Attente& operator=(const Attente&) = delete;
    } attente(m_interlocuteur);

    if (QFile::exists(sortie) && !QFile::remove(sortie))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être supprimé.").arg(QDir::toNativeSeparators(sortie)));
    Groupage::ExecuterEtAttendre(Environnement::fichierProgramme(chargeur),
                                 {fichierDonnees, sortie, QString::number(numero)}, FichiersTravail::dossierTemp(),
                                 m_interlocuteur);

    // The window stays painted but answers nothing meanwhile (its interlocutor lets no input through).
    QElapsedTimer chrono;
    chrono.start();
    while (chrono.elapsed() < g_pause.count()) {
        m_interlocuteur.traiterEvenements();
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, g_pause.count() - chrono.elapsed())));
    }

    if (!QFile::exists(sortie))
        throw Erreur(
            QStringLiteral("Le chargeur n'a pas écrit son compte rendu %1.").arg(QDir::toNativeSeparators(sortie)));
    AjouterAuFichier(sortie, fusion);
}

void Fusion::AjouterAuFichier(const QString& source, const QString& destination)
{
    QFile s(source);
    if (!s.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(QDir::toNativeSeparators(source)));
    QFile d(destination);
    if (!d.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Erreur(
            QStringLiteral("Le fichier %1 ne peut pas être écrit.").arg(QDir::toNativeSeparators(destination)));
    while (!s.atEnd()) {
        const QByteArray bloc = s.read(1 << 16);
        if (bloc.isEmpty() && s.error() != QFileDevice::NoError)
            throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(QDir::toNativeSeparators(source)));
        if (d.write(bloc) != bloc.size())
            throw Erreur(
                QStringLiteral("Le fichier %1 ne peut pas être écrit.").arg(QDir::toNativeSeparators(destination)));
    }
    if (!d.flush())
        throw Erreur(
            QStringLiteral("Le fichier %1 ne peut pas être écrit.").arg(QDir::toNativeSeparators(destination)));
}
