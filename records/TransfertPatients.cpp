#include "TransfertPatients.h"

#include "Ansi.h"
#include "BaseCatalogue.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichierPatients.h"
#include "FichierRemplace.h"
#include "FichiersProteges.h"
#include "RapportImport.h"
#include "RequeteDirecte.h"
#include "Schema.h"
#include "Semaines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

const QString kAcceptees = QStringLiteral("$P1.txt");
const QString kRapport = QStringLiteral("Import_Pat.err");

// Who a failure of the export is about.
QString patient(const FichierPatients::Valeurs& v)
{
    using namespace FichierPatients;
    return QStringLiteral("Exportation des patients interrompue, aucun fichier écrit.\r\nPatient « %1 » (%2 %3) : ")
        .arg(sansBlancs(v[IdPat]), v[Nom], v[Prenom]);
}

// Why the import would refuse the patient, or nothing: what the file carries must come back.
std::optional<QString> refusAImport(const FichierPatients::Valeurs& v)
{
    using namespace FichierPatients;
    if (v[Sexe] != QLatin1String("1") && v[Sexe] != QLatin1String("2"))
        return QStringLiteral("le sexe « %1 » n'est ni 1 ni 2.").arg(v[Sexe]);
    if (!dateNaissanceValide(v[DateN]))
        return QStringLiteral("la date de naissance « %1 » n'est pas une date jjmmaaaa ni 00000000.").arg(v[DateN]);
    if (v[Archiver] != QLatin1String("0") && v[Archiver] != QLatin1String("1"))
        return QStringLiteral("l'indicateur d'archivage « %1 » n'est ni 0 ni 1.").arg(v[Archiver]);
    return std::nullopt;
}

// The patient's line in the file's bytes, into octets.
void ligneDe(const FichierPatients::Valeurs& v, QByteArray& octets)
{
    if (const std::optional<QString> refus = refusAImport(v))
        throw Erreur(patient(v) + *refus);
    QString ligne;
    try {
        ligne = FichierPatients::ecrire(v);
    } catch (const Erreur& e) {
        throw Erreur(patient(v) + e.description());
    }
    if (Ansi::encoder(ligne, octets))
        return;
    for (int i = 0; i < FichierPatients::NbChamps; ++i) {
        const QChar c = Ansi::premierNonRepresentable(v[i]);
        if (!c.isNull())
            throw Erreur(patient(v) + QStringLiteral("le caractère « %1 » du champ %2 ne s'écrit pas en Windows-1252.")
                                          .arg(c)
                                          .arg(QLatin1String(FichierPatients::kChamps[i].nom)));
    }
    throw Erreur(patient(v) + QStringLiteral("la ligne ne s'écrit pas en Windows-1252."));
}

} // namespace

int TransfertPatients::TestTblExist(const QString& nomTable) const
{
    try {
        const Base::Connexion c(m_connexion);
        return BaseCatalogue::tableExiste(c, nomTable) ? 0 : -1;
    } catch (const Erreur&) {
        return -1;
    }
}

void TransfertPatients::Exporter(const QString& sFichier, const QString& sDir, int& iRet)
{
    iRet = 0;
    const Base::Connexion c(m_connexion);
    iRet = ExporterPatients(c, QDir(sDir).filePath(sFichier));
}

int TransfertPatients::ExporterPatients(const Base::Connexion& c, const QString& chemin) const
{
    FichiersProteges::refuser(chemin);
    // A work copy that a former version of the export left beside the file goes, as it always went.
    const QString restee = Environnement::trouverFichier(chemin + QLatin1Char('$'));
    if (QFileInfo::exists(restee) && !QFile::remove(restee))
        throw Erreur(75, QStringLiteral("Impossible de supprimer %1.").arg(restee));
    {
        // No work table is needed any more: the lines go straight to the file.
        Base::Transaction t(c);
        c.executer(QStringLiteral("DROP TABLE IF EXISTS Table1"));
        // Both in one pass over the table.
        c.executer(QStringLiteral("UPDATE PATIENT SET "
                                  "DateN = CASE WHEN trim(coalesce(DateN, '')) = '' THEN '00000000' ELSE DateN END, "
                                  "Archiver = CASE WHEN trim(coalesce(Archiver, '')) = '' THEN 0 ELSE Archiver END "
                                  "WHERE trim(coalesce(DateN, '')) = '' OR trim(coalesce(Archiver, '')) = ''"));
        t.valider();
    }
    // Line by line to the file, which takes them a piece at a time: any number of patients costs the memory of one
    // line. The file is put in place only once whole; a patient it cannot hold stops it, and the older file stays.
    // Every line ends with the archive flag, so no line is a value between quotes that a second pass would strip:
    // the lines go as written.
    const auto echecEcriture = [&](const FichierRemplace& f) {
        return Erreur(75, QStringLiteral("Exportation des patients interrompue : écriture impossible de %1 (%2).")
                              .arg(chemin, f.cause()));
    };
    FichierRemplace f(chemin);
    // In the order of the name index (names, first names, then the order the patients were stored in), sorted
    // from a plain read of the table: following the index would cost a seek into the table for every patient. Read
    // straight from the engine, each value as the Qt driver gives it.
    RequeteDirecte q(c, QStringLiteral("SELECT Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver FROM PATIENT "
                                       "NOT INDEXED ORDER BY Nom, Prenom, rowid"));
    FichierPatients::Valeurs v;
    QByteArray octets;
    int lignes = 0;
    while (q.suivant()) {
        for (int i = 0; i < FichierPatients::NbChamps; ++i)
            v[i] = q.valeur(i).toString();
        ligneDe(v, octets);
        if (!f.ecrire(octets) || !f.ecrire("\r\n"))
            throw echecEcriture(f);
        ++lignes;
    }
    if (!f.valider())
        throw echecEcriture(f);
    return lignes;
}

void TransfertPatients::Importer(const QString& sFichier, int& iRet)
{
    iRet = 0;
    const Base::Connexion c(m_connexion);
    QStringList rapport;
    const QStringList acceptees = ControlerFichierPatients(sFichier, rapport);
    iRet = static_cast<int>(acceptees.size());
    if (acceptees.isEmpty())
        return;
    // The work tables and the patients together: a failure leaves both as they were. The search index takes the
    // new patients in the same transaction: the first search after the import has nothing left to write.
    Base::Transaction t(c);
    ImporterTablePatients(c, acceptees);
    iRet = InsererPatients(c, rapport);
    if (Schema::rechercheIndexee(c))
        Schema::ecrireRechercheEnAttente(c);
    t.valider();
    RapportImport::ecrire(RapportImport::fichierTravail(kRapport), rapport);
}

bool TransfertPatients::ControlerDateN(QStringView texte)
{
    return FichierPatients::dateNaissanceValide(texte);
}

QStringList TransfertPatients::ControlerFichierPatients(const QString& sFichier, QStringList& rapport) const
{
    using namespace FichierPatients;
    const QStringList lignes = RapportImport::lire(sFichier);
    RapportImport::Controle controle = RapportImport::controler(lignes, [](const QString& l) {
        if (l.size() != kLongueur)
            return QStringLiteral("Longueur de ligne incorrecte");
        if (!ControlerDateN(champ(l, DateN)))
            return QStringLiteral("Format Date Naissance incorrecte");
        const QStringView sexe = champ(l, Sexe);
        if (sexe != QLatin1String("1") && sexe != QLatin1String("2"))
            return QStringLiteral("Sexe incorrecte");
        // The export refuses such a patient: stored, he would stop every export after.
        if (const LigneFixe::Champ* c = LigneFixe::champAvecControle(l, kChamps))
            return QStringLiteral("Caractère de contrôle dans le champ %1").arg(QLatin1String(c->nom));
        return QString();
    });
    RapportImport::ecrire(RapportImport::fichierTravail(kRapport), controle.rapport);
    RapportImport::ecrire(RapportImport::fichierTravail(kAcceptees), controle.acceptees);
    rapport = std::move(controle.rapport);
    return std::move(controle.acceptees);
}

void TransfertPatients::ImporterTablePatients(const Base::Connexion& c, const QStringList& lignes) const
{
    for (const char* table : {"Table3", "Table2", "Table1"})
        c.executer(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(table));
    c.executer(QStringLiteral("CREATE TABLE Table1 (F1 TEXT)"));
    Base::Requete insertion(c, QStringLiteral("INSERT INTO Table1 (F1) VALUES (?)"));
    for (const QString& l : lignes)
        insertion.executer({l});
    ChargerTablePatients(c, lignes);
}

void TransfertPatients::ChargerTablePatients(const Base::Connexion& c, const QStringList& lignes) const
{
    using namespace FichierPatients;
    c.executer(QStringLiteral("CREATE TABLE Table2 (Nom TEXT, Prenom TEXT, IdPat TEXT, DateN TEXT, Sexe TEXT, "
                              "CodeGeo TEXT, Archiver TEXT)"));
    Base::Requete insertion(c, QStringLiteral("INSERT INTO Table2 (Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const QString& l : lignes) {
        // Every line here passed the control, so it has the length of the layout.
        Valeurs v = lire(l).value_or(Valeurs());
        v[Nom] = sansBlancs(v[Nom]);
        v[Prenom] = sansBlancs(v[Prenom]);
        // The identifier and the postal code keep their blanks, as the patient card stores them.
        if (sansBlancs(v[Archiver]).isEmpty())
            v[Archiver] = QStringLiteral("0");
        insertion.executer({v[Nom], v[Prenom], v[IdPat], v[DateN], v[Sexe], v[CodeGeo], v[Archiver]});
    }
}

int TransfertPatients::InsererPatients(const Base::Connexion& c, QStringList& rapport) const
{
    // A row goes in when its sex and archive flag are values of the columns (text there was refused by the former
    // engine, a value out of range by the card), its identifier is not in PATIENT yet, and no row before it that
    // goes in has the same identifier, compared as the key compares. The rows that do not are found first, in the
    // file's order, then the others go in with one statement: a row at a time through the driver took three times
    // the engine's own import.
    const QString valide = QStringLiteral("(Sexe IN ('1', '2') AND Archiver IN ('0', '1'))");
    const qint64 lignes = c.valeur(QStringLiteral("SELECT count(*) FROM Table2")).toLongLong();
    QStringList refuses;
    {
        Base::Requete q(c, QStringLiteral("WITH v AS (SELECT rowid AS r, Nom, Prenom, IdPat, %1 AS ok FROM Table2), "
                                          "p AS (SELECT r, row_number() OVER (PARTITION BY IdPat COLLATE NOCASE "
                                          "ORDER BY r) AS n FROM v WHERE ok) "
                                          "SELECT v.Nom, v.Prenom FROM v LEFT JOIN p ON p.r = v.r WHERE NOT v.ok "
                                          "OR p.n > 1 OR EXISTS (SELECT 1 FROM PATIENT x WHERE x.IdPat = v.IdPat) "
                                          "ORDER BY v.r")
                               .arg(valide));
        q.executer();
        while (q.suivant())
            refuses << QStringLiteral(">Nom: ") + q.valeur(0).toString() + QStringLiteral("; Prénom: ") +
                           q.valeur(1).toString();
    }
    // Only the key's refusal is an existing patient; any other failure of the database ends the import.
    Base::Requete insertion(c,
                            QStringLiteral("INSERT INTO PATIENT (Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver) "
                                           "SELECT Nom, Prenom, IdPat, DateN, CAST(Sexe AS INTEGER), CodeGeo, "
                                           "CAST(Archiver AS INTEGER) FROM Table2 WHERE %1 ORDER BY rowid "
                                           "ON CONFLICT DO NOTHING")
                                .arg(valide));
    insertion.executer();
    const int echecs = static_cast<int>(refuses.size());
    if (insertion.lignesTouchees() != lignes - echecs)
        throw Erreur(QStringLiteral("Importation des patients interrompue : %1 patients insérés au lieu de %2.")
                         .arg(insertion.lignesTouchees())
                         .arg(lignes - echecs));
    if (echecs > 0)
        rapport << RapportImport::enteteDoublons() << refuses;
    rapport << RapportImport::kTiretsInsertion << QStringLiteral("Patient_Ajouter=") + QString::number(lignes - echecs)
            << QStringLiteral("Patient_Existant= ") + QString::number(echecs);
    return echecs;
}
