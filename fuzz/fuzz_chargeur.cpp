// The stand-in loaders of the data-file merge, each run on the input as its data file into an empty main
// database, the patients' first, so that the stays of the input find the patients it loaded. A run always
// succeeds and writes its account: its head, one line for each refused line, naming that line and a known reason,
// then the totals, which add up to the lines of the file. The database holds one row for each line counted as
// written, each row holds the values of a line of the file, and no row holds what the program refuses elsewhere:
// a control character, a blank identifier or name, stay number 0, a stay of a patient who is not there.
#include "Ansi.h"
#include "Base.h"
#include "Chargeur.h"
#include "Cible.h"
#include "Environnement.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"
#include "Ini.h"
#include "RapportImport.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// In memory where the system offers it: a run writes four files and commits twice.
QString racine()
{
    const QString memoire = QStringLiteral("/dev/shm");
    return QFileInfo(memoire).isWritable() ? memoire : QDir::tempPath();
}

struct Dossier
{
    QTemporaryDir dossier{racine() + QStringLiteral("/fuzz_chargeur-XXXXXX")};
    QString donnees;
    QString sortie;
    std::unique_ptr<Base::Connexion> cx;

    Dossier()
    {
        Environnement::definirDossierProgramme(dossier.path());
        const QString base = dossier.filePath(QStringLiteral("Bd/Bdio.mdb"));
        if (!QDir().mkpath(QFileInfo(base).absolutePath()))
            std::abort();
        Schema::creerBaseCourante(base);
        if (!Module6::EcrireIni(Environnement::fichierIni(), QStringLiteral("Fichiers"), QStringLiteral("Base"), base))
            std::abort();
        donnees = dossier.filePath(QStringLiteral("donnees.txt"));
        sortie = dossier.filePath(QStringLiteral("Fusion.$$$"));
        cx = std::make_unique<Base::Connexion>(base);
    }
};

template <std::size_t N> QStringList motifsControle(const std::array<LigneFixe::Champ, N>& champs)
{
    QStringList m;
    for (const LigneFixe::Champ& c : champs)
        m << QStringLiteral("Caractère de contrôle dans le champ ") + QLatin1String(c.nom);
    return m;
}

const QStringList kMotifsPatients = QStringList{QStringLiteral("Longueur de ligne incorrecte"),
                                                QStringLiteral("Identifiant patient absent"),
                                                QStringLiteral("Nom absent"),
                                                QStringLiteral("Format Date Naissance incorrecte"),
                                                QStringLiteral("Sexe incorrecte"),
                                                QStringLiteral("Archivage incorrect"),
                                                QStringLiteral("Patient déjà présent")} +
                                    motifsControle(FichierPatients::kChamps);
const QStringList kMotifsSejours =
    QStringList{QStringLiteral("Longueur de ligne incorrecte"),
                QStringLiteral("Identifiant patient absent"),
                QStringLiteral("Numéro administratif de séjour de plusieurs patients"),
                QStringLiteral("Numéro administratif de séjour de plusieurs séjours du patient"),
                QStringLiteral("Numéro de séjour incorrect"),
                QStringLiteral("Patient inconnu"),
                QStringLiteral("Séjour déjà présent")} +
    motifsControle(FichierCorrespondance::kChamps);

bool controle(const QString& texte)
{
    return std::any_of(texte.begin(), texte.end(),
                       [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); });
}

// The rows of a query, their columns joined by "|".
QSet<QString> rangees(const Base::Connexion& cx, const QString& sql)
{
    QSet<QString> r;
    QSqlQuery q = cx.executer(sql);
    while (q.next()) {
        QStringList v;
        for (int i = 0; i < q.record().count(); ++i)
            v << q.value(i).toString();
        r.insert(v.join(u'|'));
    }
    return r;
}

// What a line of the file would become as a row, when it can become one.
QSet<QString> attendues(Chargeur::Sorte sorte, const QStringList& lignes)
{
    QSet<QString> r;
    for (const QString& l : lignes) {
        if (sorte == Chargeur::Sorte::Patients) {
            using namespace FichierPatients;
            if (const auto v = lire(l)) {
                const QString archiver = sansBlancs((*v)[Archiver]).isEmpty() ? QStringLiteral("0") : (*v)[Archiver];
                r.insert(QStringList{sansBlancs((*v)[Nom]), sansBlancs((*v)[Prenom]), (*v)[IdPat], (*v)[DateN],
                                     (*v)[Sexe], (*v)[CodeGeo], archiver}
                             .join(u'|'));
            }
        } else {
            using namespace FichierCorrespondance;
            if (const auto v = lire(l)) {
                const QString t = (*v)[IdSejour].trimmed();
                r.insert(QStringList{QString::number(t.toLongLong()).rightJustified(7, u' '),
                                     (*v)[IdPat].trimmed().leftJustified(20, u' '),
                                     (*v)[NumAdminSejour].trimmed().rightJustified(20, u' ')}
                             .join(u'|'));
            }
        }
    }
    return r;
}

void verifier(Dossier& d, Chargeur::Sorte sorte, const QStringList& lignes)
{
    const bool patients = sorte == Chargeur::Sorte::Patients;
    EXIGER(Chargeur::executer(sorte, {d.donnees, d.sortie, QStringLiteral("1")}) == 0);
    QFile f(d.sortie);
    EXIGER(f.open(QIODevice::ReadOnly));
    EXIGER(f.readAll().endsWith("\r\n"));
    const QStringList compte = RapportImport::lire(d.sortie);
    EXIGER(compte.size() >= 3);
    EXIGER(compte.first() == QStringLiteral("Fichier 1 : ") + QDir::toNativeSeparators(d.donnees));
    const QString ecrite = compte[compte.size() - 2];
    const QString erreur = compte.last();
    EXIGER(ecrite.startsWith(QLatin1String("Total_Ecrite=")) && erreur.startsWith(QLatin1String("Total_Erreur=")));
    bool ok = false;
    const qsizetype ecrites = ecrite.mid(13).toLongLong(&ok);
    EXIGER(ok);
    const qsizetype refusees = erreur.mid(13).toLongLong(&ok);
    EXIGER(ok);
    EXIGER(ecrites + refusees == lignes.size());

    // A refused line may itself hold " --> ", but it is one of the file's lines and its reason ends the line.
    const QStringList refus = compte.mid(1, compte.size() - 3);
    EXIGER(refus.size() == refusees);
    const QSet<QString> fichier(lignes.cbegin(), lignes.cend());
    for (const QString& r : refus) {
        const qsizetype fleche = r.lastIndexOf(QLatin1String(" --> "));
        EXIGER(fleche >= 0);
        EXIGER((patients ? kMotifsPatients : kMotifsSejours).contains(r.mid(fleche + 5)));
        EXIGER(fichier.contains(r.left(fleche)));
    }

    const QSet<QString> lues =
        patients ? rangees(*d.cx, QStringLiteral("SELECT Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver "
                                                 "FROM PATIENT"))
                 : rangees(*d.cx, QStringLiteral("SELECT IdSejour, NumAdmin, NumAdminSejour FROM SEJOUR"));
    EXIGER(d.cx->valeur(patients ? QStringLiteral("SELECT count(*) FROM PATIENT")
                                 : QStringLiteral("SELECT count(*) FROM SEJOUR"))
               .toLongLong() == ecrites);
    const QSet<QString> possibles = attendues(sorte, lignes);
    for (const QString& r : lues) {
        EXIGER(possibles.contains(r));
        EXIGER(!controle(r));
        const QStringList v = r.split(u'|');
        if (patients) {
            EXIGER(!v[2].trimmed().isEmpty() && !v[0].isEmpty());
        } else {
            EXIGER(v[0] != QStringLiteral("      0"));
            EXIGER(d.cx->valeur(QStringLiteral("SELECT count(*) FROM PATIENT WHERE IdPat = ?"), {v[1]}).toInt() == 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    Cible::application();
    static Dossier d;
    EXIGER(Ansi::ecrireOctets(d.donnees, Cible::octets(donnees, taille)));
    const QStringList lignes = RapportImport::lire(d.donnees);
    for (const Chargeur::Sorte sorte : {Chargeur::Sorte::Patients, Chargeur::Sorte::Sejours})
        verifier(d, sorte, lignes);
    d.cx->executer(QStringLiteral("DELETE FROM SEJOUR"));
    d.cx->executer(QStringLiteral("DELETE FROM PATIENT"));
    return 0;
}
