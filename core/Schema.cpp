#include "Schema.h"

#include "Avis.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Ini.h"
#include "NumeroSuivant.h"
#include "Reglages.h"
#include "TypeEtSemaines.h"

#include <QFile>
#include <QSqlRecord>

#include <functional>

#include <sqlite3.h>
#include <vector>

namespace {

// Texts compared as the old engine did, without regard to case.
#define NOCASE " COLLATE NOCASE"
// "ddmmyyyy" in the order of the dates: year, month, day.
#define ORDRE_DATEN "substr(DateN, 5, 4), substr(DateN, 3, 2), substr(DateN, 1, 2)"

struct Colonne
{
    const char* nom;
    const char* type;
    bool ancienne; // present in the oldest layout
};

struct Table
{
    const char* nom;
    std::vector<Colonne> colonnes;
};

// Added to RHS by the upgrade and present in the current layout, in this order.
const Colonne kAjoutsRhs[] = {
    {"Diag6", "TEXT(10)" NOCASE, false},  {"Diag7", "TEXT(10)" NOCASE, false},  {"Diag8", "TEXT(10)" NOCASE, false},
    {"Diag9", "TEXT(10)" NOCASE, false},  {"Diag10", "TEXT(10)" NOCASE, false}, {"Diag11", "TEXT(10)" NOCASE, false},
    {"Diag12", "TEXT(10)" NOCASE, false}, {"Diag13", "TEXT(10)" NOCASE, false}, {"Diag14", "TEXT(10)" NOCASE, false},
    {"Diag15", "TEXT(10)" NOCASE, false}, {"Diag16", "TEXT(10)" NOCASE, false}, {"Diag17", "TEXT(10)" NOCASE, false},
    {"Diag18", "TEXT(10)" NOCASE, false}, {"Diag19", "TEXT(10)" NOCASE, false}, {"Diag20", "TEXT(10)" NOCASE, false},
    {"ZoneReservee", "TEXT(3)", false},   {"TypeActiv", "TEXT(1)", false},
};

const Colonne kOpt1 = {"Opt1", "TEXT(65)", false};
const Colonne kOpt2 = {"Opt2", "TEXT(65)", false};
const Colonne kNumAdminSejour = {"NumAdminSejour", "TEXT(20)" NOCASE, false};

std::vector<Table> definirTables();

const std::vector<Table> kTables = definirTables();

// Padded texts stay TEXT so that "   1234" keeps its blanks; numbers are whole numbers.
std::vector<Table> definirTables()
{
    std::vector<Table> tables = {
        {"PATIENT",
         {{"IdPat", "TEXT(20) NOT NULL" NOCASE " PRIMARY KEY", true},
          {"Nom", "TEXT(80)" NOCASE, true},
          {"Prenom", "TEXT(40)" NOCASE, true},
          {"DateN", "TEXT(8)", true},
          {"Sexe", "INTEGER", true},
          {"CodeGeo", "TEXT(5)" NOCASE, true},
          {"Archiver", "INTEGER", true}}},
        {"SEJOUR",
         {{"IdSejour", "TEXT(7) NOT NULL" NOCASE " PRIMARY KEY", true},
          {"NumAdmin", "TEXT(20)" NOCASE, true},
          {"TypeActiv", "INTEGER", true},
          kNumAdminSejour,
          kOpt1}},
        {"MVT",
         {{"IdMvt", "TEXT NOT NULL" NOCASE " PRIMARY KEY", true},
          {"IdSejour", "TEXT(7)" NOCASE, true},
          {"Um", "TEXT(4)" NOCASE, true},
          {"DateEnt", "TEXT(8)", true},
          {"ModeEnt", "TEXT(1)" NOCASE, true},
          {"Provenance", "TEXT(1)" NOCASE, true},
          {"DateSor", "TEXT(8)", true},
          {"ModeSor", "TEXT(1)" NOCASE, true},
          {"Destination", "TEXT(1)" NOCASE, true},
          kOpt2}},
        {"RHS",
         {{"IdRhs", "INTEGER PRIMARY KEY AUTOINCREMENT", true},
          {"IdMvt", "TEXT NOT NULL" NOCASE, true},
          {"NumSem", "TEXT(6) NOT NULL" NOCASE, true},
          {"Jours", "TEXT(7)", true},
          {"DateC", "TEXT(8)", true},
          {"CodeP", "TEXT(8)" NOCASE, true},
          {"CodeM", "TEXT(8)" NOCASE, true},
          {"CodeE", "TEXT(8)" NOCASE, true},
          {"Diag1", "TEXT(10)" NOCASE, true},
          {"Diag2", "TEXT(10)" NOCASE, true},
          {"Diag3", "TEXT(10)" NOCASE, true},
          {"Diag4", "TEXT(10)" NOCASE, true},
          {"Diag5", "TEXT(10)" NOCASE, true},
          {"Dependance", "INTEGER", true},
          {"FauteuilR", "INTEGER", true},
          {"TmpMeca", "INTEGER", true},
          {"TmpSenso", "INTEGER", true},
          {"TmpNeuro", "INTEGER", true},
          {"TmpCardio", "INTEGER", true},
          {"TmpNutri", "INTEGER", true},
          {"TmpUro", "INTEGER", true},
          {"TmpRein", "INTEGER", true},
          {"TmpAdap", "INTEGER", true},
          {"TmpCollect", "INTEGER", true},
          {"TmpBilan", "INTEGER", true},
          {"TmpPhysio", "INTEGER", true},
          {"TmpBalneo", "INTEGER", true},
          {"NbActes", "INTEGER", true},
          {"Cmc", "TEXT(2)" NOCASE, true},
          {"Ghj", "TEXT(3)" NOCASE, true},
          {"CodeRet", "TEXT(2)" NOCASE, true},
          {"Actes", "TEXT(80)" NOCASE, true},
          {"Catalogue", "INTEGER", true}}},
        {"ETABLISSEMENT", {{"Etab_Nom", "TEXT", true}, {"Finess", "TEXT(9)" NOCASE, true}}},
        {"UM", {{"Um", "TEXT(4) NOT NULL" NOCASE " PRIMARY KEY", true}, {"LibelleUm", "TEXT", true}}},
    };
    for (Table& t : tables) {
        if (qstrcmp(t.nom, "RHS") == 0)
            t.colonnes.insert(t.colonnes.end(), std::begin(kAjoutsRhs), std::end(kAjoutsRhs));
    }
    return tables;
}

// The lookups of the browser, the cards and the upgrades; a summary is one per movement and week. The
// birth dates are stored as "ddmmyyyy": their order is the index of an expression, which the patient list
// must sort on word for word (Schema::ordreDateN) for the index to serve.
struct Index
{
    const char* sql;
    // The table and the column the index needs when an upgrade adds that column; null when the oldest layout
    // has it.
    const char* table;
    const char* colonne;
};

const Index kIndex[] = {
    {"CREATE UNIQUE INDEX IF NOT EXISTS RHS_Mvt_Sem ON RHS (IdMvt, NumSem)", nullptr, nullptr},
    {"CREATE INDEX IF NOT EXISTS MVT_Sejour ON MVT (IdSejour)", nullptr, nullptr},
    {"CREATE INDEX IF NOT EXISTS SEJOUR_NumAdmin ON SEJOUR (NumAdmin)", nullptr, nullptr},
    {"CREATE INDEX IF NOT EXISTS PATIENT_Nom ON PATIENT (Nom, Prenom)", nullptr, nullptr},
    {"CREATE INDEX IF NOT EXISTS PATIENT_DateN ON PATIENT (" ORDRE_DATEN ")", nullptr, nullptr},
    // The stay card's warning about an administrative stay number held by another patient.
    {"CREATE INDEX IF NOT EXISTS SEJOUR_NumAdminSejour ON SEJOUR (NumAdminSejour)", "SEJOUR", "NumAdminSejour"},
    // The current or archived patients in name order, and their count, without reading the table.
    {"CREATE INDEX IF NOT EXISTS PATIENT_Archiver ON PATIENT (Archiver, Nom, Prenom)", nullptr, nullptr},
    // The same lists in the order of each other column the browser sorts on (then the rowid, which every index
    // holds last): a screen anywhere in them is a range of one index, and a row far in them is reached by counting
    // through that index alone.
    {"CREATE INDEX IF NOT EXISTS PATIENT_Archiver_IdPat ON PATIENT (Archiver, IdPat)", nullptr, nullptr},
    {"CREATE INDEX IF NOT EXISTS PATIENT_Archiver_Prenom ON PATIENT (Archiver, Prenom)", nullptr, nullptr},
    {"CREATE INDEX IF NOT EXISTS PATIENT_Archiver_DateN ON PATIENT (Archiver, " ORDRE_DATEN ")", nullptr, nullptr},
    {"CREATE INDEX IF NOT EXISTS PATIENT_Archiver_Sexe ON PATIENT (Archiver, Sexe)", nullptr, nullptr},
    {"CREATE INDEX IF NOT EXISTS PATIENT_Archiver_CodeGeo ON PATIENT (Archiver, CodeGeo)", nullptr, nullptr},
    {"CREATE INDEX IF NOT EXISTS PATIENT_Archiver_Rang ON PATIENT (Archiver)", nullptr, nullptr},
    // The greatest stay number, administrative stay number and patient identifier, read from an index's end: the
    // numbers a new stay and a new patient are given.
    {"CREATE INDEX IF NOT EXISTS SEJOUR_IdSejour_Numero ON SEJOUR (" NUMERO_SUIVANT_CLE("IdSejour") ")", nullptr,
     nullptr},
    {"CREATE INDEX IF NOT EXISTS SEJOUR_NumAdminSejour_Numero ON SEJOUR (" NUMERO_SUIVANT_CLE("NumAdminSejour") ")",
     "SEJOUR", "NumAdminSejour"},
    {"CREATE INDEX IF NOT EXISTS PATIENT_IdPat_Numero ON PATIENT (" NUMERO_SUIVANT_CLE("IdPat") ")", nullptr, nullptr},
};

// The patient list's search index (Schema::kTableRecherche), the table of the changes not yet in it and the
// triggers that fill that table. The index's rows are the patients' rowids: PATIENT has an index on its key, so a
// VACUUM keeps them.
const char* const kDeclencheursRecherche[] = {"PATIENT_Recherche_Ajout", "PATIENT_Recherche_Suppression",
                                              "PATIENT_Recherche_Modification"};

// The indexed text of the row r ("new", "old" or the table): the five searched columns, each followed by two
// Schema::kFinChampRecherche, so that a character never spans two columns and every character of a column
// begins one of its trigrams.
QString texteRecherche(const char* r)
{
    QStringList champs;
    for (const char* colonne : {"Nom", "Prenom", "IdPat", "DateN", "CodeGeo"})
        champs << QStringLiteral("coalesce(%1.%2, '') || char(1, 1)").arg(QLatin1String(r), QLatin1String(colonne));
    return champs.join(QStringLiteral(" || "));
}

bool rechercheComplete(const Base::Connexion& c)
{
    return c.valeur(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name IN (?, ?)) OR "
                                   "(type = 'trigger' AND tbl_name = 'PATIENT' AND name IN (?, ?, ?))"),
                    {QLatin1String(Schema::kTableRecherche), QLatin1String(Schema::kTableRechercheAttente),
                     QLatin1String(kDeclencheursRecherche[0]), QLatin1String(kDeclencheursRecherche[1]),
                     QLatin1String(kDeclencheursRecherche[2])})
               .toInt() == 5;
}

// Builds the search index of the patients already there, with its triggers; whatever part of it the file has
// is made again.
void creerRecherche(const Base::Connexion& c)
{
    const QString table = QLatin1String(Schema::kTableRecherche);
    const QString attente = QLatin1String(Schema::kTableRechercheAttente);
    for (const char* d : kDeclencheursRecherche)
        c.executer(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(d));
    c.executer(QStringLiteral("DROP TABLE IF EXISTS ") + attente);
    c.executer(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    // Trigrams with their case: the list's search spells each one in every case it may be stored in. Only the
    // rowids are kept (no texts, no positions).
    c.executer(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Texte, content='', "
                              "tokenize='trigram case_sensitive 1', detail=none, columnsize=0)")
                   .arg(table));
    c.executer(QStringLiteral("INSERT INTO %1 (rowid, Texte) SELECT rowid, %2 FROM PATIENT")
                   .arg(table, texteRecherche("PATIENT")));
    // Each change of a patient is noted here, in order, as the index takes it: a row to add (Commande empty), or
    // one to take out ('delete', with the text it was indexed with). Written to the index at each statement, a
    // change would cost the index a write of its own (the engine's full-text tables save their pending terms at
    // every statement): the list writes them all at once before it searches.
    c.executer(QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY, Commande TEXT, Ligne INTEGER NOT NULL, "
                              "Texte TEXT NOT NULL)")
                   .arg(attente));
    const QString ajout = QStringLiteral("INSERT INTO %1 (Commande, Ligne, Texte) VALUES (NULL, new.rowid, %2);")
                              .arg(attente, texteRecherche("new"));
    const QString retrait = QStringLiteral("INSERT INTO %1 (Commande, Ligne, Texte) VALUES ('delete', old.rowid, %2);")
                                .arg(attente, texteRecherche("old"));
    c.executer(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON PATIENT BEGIN %2 END")
                   .arg(QLatin1String(kDeclencheursRecherche[0]), ajout));
    c.executer(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON PATIENT BEGIN %2 END")
                   .arg(QLatin1String(kDeclencheursRecherche[1]), retrait));
    c.executer(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON PATIENT BEGIN %2 %3 END")
                   .arg(QLatin1String(kDeclencheursRecherche[2]), retrait, ajout));
}

QString ajoutColonne(const QString& table, const Colonne& c)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
        .arg(Base::identifiant(table), QLatin1String(c.nom), QLatin1String(c.type));
}

void creerBase(const QString& chemin, bool ancienne)
{
    Base::creerFichierBase(chemin);
    try {
        Base::Connexion c(chemin);
        Base::Transaction t(c);
        for (const Table& table : kTables) {
            QStringList defs;
            for (const Colonne& col : table.colonnes) {
                if (col.ancienne || !ancienne)
                    defs << QLatin1String(col.nom) + QLatin1Char(' ') + QLatin1String(col.type);
            }
            c.executer(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table.nom), defs.join(", ")));
        }
        for (const Index& index : kIndex) {
            if (!index.colonne || !ancienne)
                c.executer(QLatin1String(index.sql));
        }
        creerRecherche(c);
        t.valider();
    } catch (...) {
        QFile::remove(chemin);
        QFile::remove(chemin + QStringLiteral("-wal"));
        QFile::remove(chemin + QStringLiteral("-shm"));
        throw;
    }
}

bool aColonne(const Base::Connexion& c, const QString& table, const QString& colonne)
{
    return c.valeur(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                    {table, colonne})
               .toInt() > 0;
}

// Runs one upgrade step in its own transaction; a failure throws the step's message.
template <typename F> void etape(const QString& chaine, const QString& message, F&& corps)
{
    try {
        Base::Connexion c(chaine);
        Base::Transaction t(c);
        corps(c);
        t.valider();
    } catch (const Erreur& e) {
        throw Erreur(e.numero(), message + e.description());
    }
}

const QString kMessageRhs = QStringLiteral("Impossible de mettre à jour la table de RHS. ");
const QString kMessageNumAdmin = QStringLiteral("Impossible de mettre à jour le n° administratif de séjour. ");

// The completion of the RHS columns: Diag6 to Diag20 eight blanks where null, ZoneReservee three blanks everywhere;
// rows already complete are not rewritten.
struct Completion
{
    QStringList affectations;
    QStringList nuls;
    QVariantList valeurs;
};

Completion completion()
{
    const QString huit(8, QLatin1Char(' '));
    const QString trois(3, QLatin1Char(' '));
    Completion c;
    for (int i = 6; i <= 20; ++i) {
        c.affectations << QStringLiteral("Diag%1 = coalesce(Diag%1, ?)").arg(i);
        c.nuls << QStringLiteral("Diag%1 IS NULL").arg(i);
        c.valeurs << huit;
    }
    c.affectations << QStringLiteral("ZoneReservee = ?");
    c.nuls << QStringLiteral("ZoneReservee IS NOT ?");
    c.valeurs << trois << trois;
    return c;
}

void remplirNumAdminSejour(const Base::Connexion& c)
{
    c.executer(QStringLiteral("UPDATE SEJOUR SET NumAdminSejour = printf('%!20s', IdSejour) "
                              "WHERE NumAdminSejour IS NULL"));
}

} // namespace

namespace Schema {

void creerBaseCourante(const QString& chemin)
{
    creerBase(chemin, false);
}

void creerAncienneBase(const QString& chemin)
{
    creerBase(chemin, true);
}

QStringList colonnes(const QString& table)
{
    QStringList noms;
    for (const Table& t : kTables) {
        if (table.compare(QLatin1String(t.nom), Qt::CaseInsensitive) == 0) {
            for (const Colonne& c : t.colonnes)
                noms << QLatin1String(c.nom);
        }
    }
    return noms;
}

QString ordreDateN()
{
    return QStringLiteral(ORDRE_DATEN);
}

bool rechercheIndexee(const Base::Connexion& c)
{
    return rechercheComplete(c);
}

bool rechercheEnAttente(const Base::Connexion& c)
{
    return c.valeur(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(QLatin1String(kTableRechercheAttente)))
        .toBool();
}

void mettreAJourRecherche(const Base::Connexion& c)
{
    if (!rechercheEnAttente(c))
        return;
    Base::Transaction t(c);
    ecrireRechercheEnAttente(c);
    t.valider();
}

void ecrireRechercheEnAttente(const Base::Connexion& c)
{
    const QString table = QLatin1String(kTableRecherche);
    const QString attente = QLatin1String(kTableRechercheAttente);
    // Counted up to a bound: the few changes of the cards are taken as they are.
    constexpr qint64 kPeu = 10000;
    const qint64 changements =
        c.valeur(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT %2)").arg(attente).arg(kPeu + 1))
            .toLongLong();
    if (changements == 0)
        return;
    if (changements > kPeu && c.valeur(QStringLiteral("SELECT count(*) FROM %1").arg(attente)).toLongLong() >
                                  c.valeur(QStringLiteral("SELECT count(*) FROM PATIENT")).toLongLong()) {
        // More changes than patients (a table emptied, or emptied and loaded again): the index is made again from
        // the patients there.
        c.executer(QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(table));
        c.executer(QStringLiteral("INSERT INTO %1 (rowid, Texte) SELECT rowid, %2 FROM PATIENT")
                       .arg(table, texteRecherche("PATIENT")));
    } else {
        // In the order they were made: a patient changed twice is taken out with the text it was last indexed with.
        c.executer(QStringLiteral("INSERT INTO %1 (%1, rowid, Texte) SELECT Commande, Ligne, Texte FROM %2 ORDER BY Id")
                       .arg(table, attente));
    }
    c.executer(QStringLiteral("DELETE FROM %1").arg(attente));
}

// An index an earlier version made under the same name with another definition (the number indexes' blanks) goes,
// to be made again: the reads written for the current one would not find it.
void retirerSiChange(const Base::Connexion& c, const QString& sql)
{
    // The engine keeps the statement as written, less its "IF NOT EXISTS".
    const QString attendu = QString(sql).remove(QStringLiteral("IF NOT EXISTS "));
    const QString nom = attendu.left(attendu.indexOf(QStringLiteral(" ON "))).section(u' ', -1);
    const QVariant tenu =
        c.valeur(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {nom});
    if (tenu.isValid() && tenu.toString() != attendu)
        c.executer(QStringLiteral("DROP INDEX ") + Base::identifiant(nom));
}

void creerIndex(const QString& chaineConnexion)
{
    try {
        Base::Connexion c(chaineConnexion);
        Base::Transaction t(c);
        for (const Index& index : kIndex) {
            if (!index.colonne || aColonne(c, QLatin1String(index.table), QLatin1String(index.colonne))) {
                retirerSiChange(c, QLatin1String(index.sql));
                c.executer(QLatin1String(index.sql));
            }
        }
        // Its presence in the schema says it is whole: it is made in one transaction with its triggers.
        if (!rechercheComplete(c))
            creerRecherche(c);
        t.valider();
    } catch (const Erreur& e) {
        throw Erreur(e.numero(), QStringLiteral("Création des index de la base impossible : ") + e.description());
    }
}

int versionMiseANiveau(const Base::Connexion& c, const QString& cle)
{
    if (c.valeur(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'MAJ' "
                                "COLLATE NOCASE"))
            .toInt() == 0)
        return 0;
    bool ok = false;
    const int version =
        c.valeur(QStringLiteral("SELECT Valeur FROM MAJ WHERE Cle = ? COLLATE NOCASE"), {cle}).toString().toInt(&ok);
    return ok && version > 0 ? version : 0;
}

void noterMiseANiveau(const Base::Connexion& c, const QString& cle, int version)
{
    c.executer(QStringLiteral("CREATE TABLE IF NOT EXISTS MAJ (Cle TEXT PRIMARY KEY COLLATE NOCASE, Valeur TEXT)"));
    c.executer(QStringLiteral("INSERT OR REPLACE INTO MAJ (Cle, Valeur) VALUES (?, ?)"),
               {cle, QString::number(version)});
}

QStringList colonnesTemps()
{
    // They follow FauteuilR in the table: positions 15 to 26.
    const QStringList rhs = colonnes(QStringLiteral("RHS"));
    return rhs.mid(rhs.indexOf(QStringLiteral("TmpMeca")), 12);
}

QStringList colonnesAjouteesRhs()
{
    QStringList noms;
    for (const Colonne& c : kAjoutsRhs)
        noms << QLatin1String(c.nom);
    return noms;
}

int nombreChamps(const QString& table, const QString& chemin)
{
    const QString echec = QStringLiteral("Erreur d'initialisation de la base : ") + chemin + QStringLiteral("\r\n");
    int n = 0;
    try {
        const Base::Connexion c(chemin);
        n = c.valeur(QStringLiteral("SELECT count(*) FROM pragma_table_info(?)"), {table}).toInt();
    } catch (const Erreur& e) {
        throw Erreur(e.numero(), echec + e.description());
    }
    if (n == 0)
        throw Erreur(echec + QStringLiteral("La table %1 est introuvable.").arg(table));
    return n;
}

bool baseInutilisable(const Erreur& e)
{
    // The database's own failures (open, disk, lock, damage), not a statement's: numbers of the engine's primary
    // codes, or the mark of a database that could not be opened. A failure told by its message alone is one step's.
    if (e.numero() == Base::kOuvertureImpossible)
        return true;
    switch (e.numero() & 0xff) {
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

} // namespace Schema

namespace Module1 {

int TableManquante(const QString& table, const QString& chaineConnexion)
{
    try {
        Base::Connexion c(chaineConnexion);
        QSqlQuery q = c.executer(QStringLiteral("SELECT * FROM %1").arg(Base::identifiant(table)));
        q.next();
        return 0;
    } catch (const Erreur&) {
        return -1;
    }
}

int NombreChamps(const QString& table, const QString& chemin, QString* message)
{
    try {
        return Schema::nombreChamps(table, chemin);
    } catch (const Erreur& e) {
        if (message)
            *message = e.description();
        return -1;
    }
}

void AjouterChampsOpt(const QString& chaineConnexion)
{
    Base::Connexion c(chaineConnexion);
    try {
        Base::Transaction t(c);
        if (!aColonne(c, QStringLiteral("SEJOUR"), QLatin1String(kOpt1.nom)))
            c.executer(ajoutColonne(QStringLiteral("SEJOUR"), kOpt1));
        if (!aColonne(c, QStringLiteral("MVT"), QLatin1String(kOpt2.nom)))
            c.executer(ajoutColonne(QStringLiteral("MVT"), kOpt2));
        t.valider();
    } catch (const Erreur&) {
        // The notes are optional: the start goes on with the layout as it was.
    }
}

void AjouterChampsRHS(const QString& table, const QString& chaineConnexion)
{
    // SQLite adds one column per statement: all of them in one transaction, so that a failure leaves
    // the 33 columns that make the next start try again.
    etape(chaineConnexion, QStringLiteral("Impossible d'ajouter de nouveaux champs à la table de RHS. "),
          [&](const Base::Connexion& c) {
              for (const Colonne& col : kAjoutsRhs)
                  c.executer(ajoutColonne(table, col));
          });
}

bool AjouterNumAdminSejour(const QString& table, const QString& chaineConnexion)
{
    bool ajoutee = false;
    etape(chaineConnexion, QStringLiteral("Impossible d'ajouter de nouveaux champs à la table %1. ").arg(table),
          [&](const Base::Connexion& c) {
              if (!aColonne(c, table, QLatin1String(kNumAdminSejour.nom))) {
                  c.executer(ajoutColonne(table, kNumAdminSejour));
                  ajoutee = true;
              }
          });
    return ajoutee;
}

void CompleterChampsRHS(const QString& chaineConnexion)
{
    const Completion c = completion();
    etape(chaineConnexion, kMessageRhs, [&](const Base::Connexion& cx) {
        cx.executer(QStringLiteral("UPDATE RHS SET %1 WHERE %2").arg(c.affectations.join(", "), c.nuls.join(" OR ")),
                    c.valeurs);
    });
}

void CopierTypeActivRHS(const QString& chaineConnexion)
{
    etape(chaineConnexion, QStringLiteral("Impossible de mettre à jour le type d'activité. "),
          [](const Base::Connexion& c) {
              c.executer(QStringLiteral("UPDATE RHS SET TypeActiv = S.TypeActiv FROM SEJOUR AS S "
                                        "WHERE RHS.TypeActiv IS NULL AND S.TypeActiv IS NOT NULL "
                                        "AND S.IdSejour = substr(RHS.IdMvt, 1, 7)"));
          });
}

void CompleterResumes(const QString& chaineConnexion)
{
    Completion c = completion();
    // The stay's activity type where the summary has none; a summary without its stay keeps none.
    c.affectations << QStringLiteral("TypeActiv = coalesce(TypeActiv, (SELECT S.TypeActiv FROM SEJOUR AS S "
                                     "WHERE S.IdSejour = substr(RHS.IdMvt, 1, 7)))");
    c.nuls << QStringLiteral("TypeActiv IS NULL");
    etape(chaineConnexion, kMessageRhs, [&](const Base::Connexion& cx) {
        cx.executer(QStringLiteral("UPDATE RHS SET %1 WHERE %2").arg(c.affectations.join(", "), c.nuls.join(" OR ")),
                    c.valeurs);
    });
}

void RetyperSemainesSansDates(const QString& chaineConnexion)
{
    etape(chaineConnexion, QStringLiteral("Impossible de mettre à jour le type d'activité des RHS. "),
          [](const Base::Connexion& c) {
              // Summaries without their type column (its addition failed) have no type to mend yet: the upgrade waits
              // for the column.
              if (!aColonne(c, QStringLiteral("RHS"), QStringLiteral("TypeActiv")) ||
                  Schema::versionMiseANiveau(c, Schema::kTypesSemaines) >= 1)
                  return;
              (void)TypeEtSemaines::RetyperSemainesSansDates(c);
              Schema::noterMiseANiveau(c, Schema::kTypesSemaines, 1);
          });
}

void RemplirNumAdminSejour(const QString& chaineConnexion)
{
    etape(chaineConnexion, kMessageNumAdmin, [](const Base::Connexion& c) { remplirNumAdminSejour(c); });
}

void RemplirNumAdminSejourEtNoter(const QString& chaineConnexion)
{
    etape(chaineConnexion, kMessageNumAdmin, [](const Base::Connexion& c) {
        remplirNumAdminSejour(c);
        Schema::noterMiseANiveau(c, Schema::kCompletion, 1);
    });
}

void LireEtablissement(const QString& chaineConnexion)
{
    QString nom;
    QString finess;
    try {
        Base::Connexion c(chaineConnexion);
        QSqlQuery q = c.executer(QStringLiteral("SELECT * FROM ETABLISSEMENT ORDER BY rowid LIMIT 1"));
        if (q.next()) {
            const QSqlRecord r = q.record();
            if (r.indexOf(QStringLiteral("Etab_Nom")) >= 0)
                nom = r.value(QStringLiteral("Etab_Nom")).toString();
            if (r.indexOf(QStringLiteral("Finess")) >= 0)
                finess = r.value(QStringLiteral("Finess")).toString();
        }
    } catch (const Erreur&) {
        // Whatever cannot be read is written empty.
    }
    const QString ini = Environnement::fichierIni();
    const QString& section = Reglages::Section::kEtablissement;
    // A value the settings file cannot hold must not leave an older establishment's value behind; when nothing
    // can be written, the user is told that the values kept may belong to another database.
    bool ecrits = true;
    for (const auto& [cle, valeur] :
         {std::pair{Reglages::Cle::kEtabNom, nom}, std::pair{Reglages::Cle::kFiness, finess}})
        ecrits = (Module6::EcrireIni(ini, section, cle, valeur) || Module6::EcrireIni(ini, section, cle, QString())) &&
                 ecrits;
    if (!ecrits)
        Avis::afficher(
            QStringLiteral("Le nom et le numéro FINESS de l'établissement n'ont pas pu être écrits dans %1 : "
                           "ceux qu'il contient peuvent être ceux d'une autre base.")
                .arg(ini),
            QStringLiteral("Information"), Icone::Exclamation);
}

namespace {

// Whether this start changed the layout: a column added now is empty on every row, whatever an earlier completion
// recorded.
enum class Disposition { Inchangee, ColonneAjoutee };

// The start-up upgrades, each step on its own: a step that fails is told (its own message, no icon, the program's
// title) and the next one still runs, unless the database itself failed (a full disk, a lock, a file that cannot be
// opened): the others would fail for the same cause, so one message says it and the upgrades wait for the next
// start.
class MiseANiveau
{
public:
    MiseANiveau(const QString& cheminBase, Groupage::Interlocuteur& interlocuteur)
        : m_chemin(cheminBase), m_connexion(Base::chaineConnexion(cheminBase)), m_interlocuteur(interlocuteur)
    {
    }

    // The columns of the current layout that the file lacks: the 17 of RHS where it has the oldest 33,
    // NumAdminSejour.
    [[nodiscard]] Disposition ajouterColonnes() const
    {
        Disposition d = Disposition::Inchangee;
        etape([&] {
            if (nombreChamps(QStringLiteral("RHS")) == 33) {
                AjouterChampsRHS(QStringLiteral("RHS"), m_connexion);
                d = Disposition::ColonneAjoutee;
            }
        });
        // The column count does not tell the stay layouts apart (a current SEJOUR has 5 columns, an old one 4 once
        // its note column is added): the routine adds the column only where it is missing.
        etape([&] {
            if (nombreChamps(QStringLiteral("SEJOUR")) > 0 &&
                AjouterNumAdminSejour(QStringLiteral("SEJOUR"), m_connexion))
                d = Disposition::ColonneAjoutee;
        });
        return d;
    }

    // The completion reads every summary: it runs unless an earlier start recorded it and no column came since. A
    // record that cannot be read counts as none.
    [[nodiscard]] bool completionAFaire(Disposition d) const
    {
        if (d == Disposition::ColonneAjoutee)
            return true;
        bool faite = false;
        etape([&] { faite = Schema::versionMiseANiveau(Base::Connexion(m_connexion), Schema::kCompletion) >= 1; });
        return !faite;
    }

    // The summaries' columns and activity types in one pass, then the stays' administrative numbers; the last step
    // records the completion in its own transaction, only when the summaries' went through.
    void completer() const
    {
        if (etape([&] { CompleterResumes(m_connexion); }))
            etape([&] { RemplirNumAdminSejourEtNoter(m_connexion); });
        else
            etape([&] { RemplirNumAdminSejour(m_connexion); });
    }

    // Weeks of full-time types that a card or a re-keying left on stays whose type carries no dates.
    void retyperSemaines() const
    {
        etape([&] { RetyperSemainesSansDates(m_connexion); });
    }

    // A file made by an earlier version lacks the newer indexes (the order of birth dates).
    void creerIndex() const
    {
        etape([&] { Schema::creerIndex(m_connexion); });
    }

private:
    void signaler(const QString& texte) const
    {
        m_interlocuteur.message(texte, QStringLiteral("Vantor"), Icone::Aucune);
    }

    // True when the step went through; its failure is told.
    bool etape(const std::function<void()>& f) const
    {
        if (m_arret)
            return false;
        try {
            f();
            return true;
        } catch (const Erreur& e) {
            signaler(e.description());
            m_arret = Schema::baseInutilisable(e);
        } catch (const std::exception& e) {
            signaler(QString::fromUtf8(e.what()));
        } catch (...) {
            signaler(QStringLiteral("Erreur inattendue."));
        }
        return false;
    }

    // The column counts read the file itself, not the connection string; a failure is the step's.
    int nombreChamps(const QString& table) const { return Schema::nombreChamps(table, m_chemin); }

    QString m_chemin;
    QString m_connexion;
    Groupage::Interlocuteur& m_interlocuteur;
    mutable bool m_arret = false;
};

} // namespace

void MettreANiveauBase(const QString& cheminBase, Groupage::Interlocuteur& interlocuteur)
{
    const MiseANiveau miseANiveau(cheminBase, interlocuteur);
    const Disposition disposition = miseANiveau.ajouterColonnes();
    if (miseANiveau.completionAFaire(disposition))
        miseANiveau.completer();
    miseANiveau.creerIndex();
    // After the indexes, which lead it to the weeks of the stays it changes.
    miseANiveau.retyperSemaines();
}

} // namespace Module1
