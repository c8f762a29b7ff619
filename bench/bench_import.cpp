// The summary import door on a large grouped file (default 100,000 summaries):
//   bench_import [summaries] [graine]
// Generates a main database, writes its summaries as grouped lines through the layout tables as an export writes
// them (the administrative stay number at 21-40), then times the door in file mode into a copy that holds only
// their patients and stays; as the reference, measured in the same run, the sqlite3 command-line tool's ".import"
// of the same summaries (CSV of the RHS columns, one transaction) into the same copy. Then the saving of one
// summary (the entry form's mode) on the generated database against the same on a database of that one patient.
// Last, the export over a period of the year that holds the most summaries, with its HOSP-PMSI and correspondence
// files, against a plain dump of the same summary rows and of the two distinct stay listings.
#include "Ansi.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "ExportPeriode.h"
#include "FormatsRHS.h"
#include "Generateur.h"
#include "ImportRHS.h"
#include "Ini.h"
#include "Mesures.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using Mesures::ecrireCsv;
using Mesures::mesurer;
using Mesures::remettreCrete;
using Mesures::residentMo;

namespace {

// Every setting goes under section "Fichiers" of the program's ini file; a failed write throws, so
// the run stops before any timing rather than measuring against missing settings.
void reglage(const QString& cle, const QString& valeur)
{
    if (!Module6::EcrireIni(Environnement::fichierIni(), QStringLiteral("Fichiers"), cle, valeur))
        throw Erreur(QStringLiteral("Vantor.ini ne peut pas être écrit."));
}

// The summary's grouped line, its fields from the stored row as an export places them.
QString ligneGroupee(const QSqlQuery& q, const QString& identifiant, const QString& numSem)
{
    using namespace FormatsRHS;
    // Reads a column by name from the current row as text; every name asked for must appear in
    // kLecture's select list (r.* supplies the summary columns).
    const auto t = [&q](const char* colonne) { return q.value(QLatin1String(colonne)).toString(); };
    Valeurs v;
    v[VClassif] = QStringLiteral("04");
    v[Cmc] = t("Cmc");
    v[Ghj] = t("Ghj");
    v[CodeRet] = t("CodeRet");
    v[Finess] = t("Finess");
    v[IdSejour] = t("IdSejour");
    v[TypeActiv] = t("TypeActiv");
    v[Identifiant] = identifiant;
    v[DateN] = t("DateN");
    v[Sexe] = t("Sexe");
    v[CodeGeo] = t("CodeGeo");
    for (const auto& [champ, colonne] : {std::pair{DateEnt, "DateEnt"},
                                         {ModeEnt, "ModeEnt"},
                                         {Provenance, "Provenance"},
                                         {DateSor, "DateSor"},
                                         {ModeSor, "ModeSor"},
                                         {Destination, "Destination"}})
        v[champ] = t(colonne);
    // The week comes from the caller rather than the row, so a caller can reuse one row for a line
    // whose week it later rewrites.
    v[NumSem] = numSem;
    v[Jours] = t("Jours");
    v[Um] = t("Um");
    v[DateC] = t("DateC");
    v[CodeP] = t("CodeP").trimmed();
    v[CodeM] = t("CodeM").trimmed();
    v[CodeE] = t("CodeE").trimmed();
    // NumSem holds the week in its first two characters and the year after them: "072030" gives
    // mid(2) = "2030", so annee = 2030.
    const int annee = numSem.mid(2).toInt();
    // The year and the summary's catalogue pick the line format; its layout then fixes how many
    // diagnoses are copied and how wide each act is, so only the first nbDiag Diag columns reach
    // the line.
    const Format f = formatExport(annee, t("Catalogue").toInt());
    const Disposition& d = disposition(f);
    for (int i = 0; i < d.nbDiag; ++i)
        v[Diag1 + i] = t(QStringLiteral("Diag%1").arg(i + 1).toLatin1().constData()).trimmed();
    v[Dependance] = t("Dependance");
    v[FauteuilR] = t("FauteuilR");
    const char* const temps[] = {"TmpMeca", "TmpSenso", "TmpNeuro",   "TmpCardio", "TmpNutri",  "TmpUro",
                                 "TmpRein", "TmpAdap",  "TmpCollect", "TmpBilan",  "TmpPhysio", "TmpBalneo"};
    for (int i = 0; i < 12; ++i)
        v[Tmp1 + i] = t(temps[i]);
    const int nbActes = t("NbActes").toInt();
    // The count is written on two digits with a leading zero: 3 acts give "03".
    v[NbActes] = QStringLiteral("%1").arg(nbActes, 2, 10, QLatin1Char('0'));
    const QString actes = t("Actes");
    // Acts are stored end to end in one column and cut at the layout's fixed width: with a width
    // of 8 and three acts, they start at offsets 0, 8 and 16.
    for (int i = 0; i < nbActes; ++i)
        v[Acte1 + i] = actes.mid(i * d.largeurActe, d.largeurActe);
    return ecrireGroupee(f, v);
}

// The establishment is joined without a condition, so each summary gives one row as long as
// ETABLISSEMENT holds a single row; ordering by IdRhs keeps the file in the same order as the CSV
// written from the same table.
const char* const kLecture =
    "SELECT r.*, m.IdSejour, m.DateEnt, m.ModeEnt, m.Provenance, m.DateSor, m.ModeSor, m.Destination, m.Um, "
    "s.NumAdminSejour, s.NumAdmin, p.DateN, p.Sexe, p.CodeGeo, e.Finess FROM RHS r JOIN MVT m ON m.IdMvt = r.IdMvt "
    "JOIN SEJOUR s ON s.IdSejour = m.IdSejour JOIN PATIENT p ON p.IdPat = s.NumAdmin, ETABLISSEMENT e "
    "ORDER BY r.IdRhs";

// The grouped lines of every summary, as an export writes them.
QStringList lignesExport(const QString& base)
{
    // A forward-only query on a read-only connection walks the rows without Qt keeping the ones
    // already read.
    const Base::Connexion c(base, Base::Acces::Lecture);
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    if (!q.exec(QLatin1String(kLecture)))
        throw Erreur(QStringLiteral("lecture des résumés impossible"));
    QStringList lignes;
    while (q.next())
        lignes << ligneGroupee(q, q.value(QStringLiteral("NumAdminSejour")).toString().trimmed(),
                               q.value(QStringLiteral("NumSem")).toString());
    return lignes;
}

// A new database holding the patients (all, or that one) and their stays, movements and summaries as asked.
void copier(const QString& source, const QString& cible, const QStringList& tables, const QString& patient = {})
{
    // ETABLISSEMENT is always copied in full; the other tables follow in the order given, and that
    // order matters when one patient is asked for: MVT is filtered by the stays already copied
    // into the new database and RHS by the movements already copied, so parents must come before
    // children.
    Schema::creerBaseCourante(cible);
    const Base::Connexion c(cible);
    c.executer(QStringLiteral("ATTACH DATABASE ? AS src"), {source});
    {
        // All the inserts run in one transaction, committed by valider.
        Base::Transaction t(c);
        c.executer(QStringLiteral("INSERT INTO ETABLISSEMENT SELECT * FROM src.ETABLISSEMENT"));
        for (const QString& table : tables) {
            QString sql;
            if (table == QLatin1String("PATIENT"))
                sql = QStringLiteral("INSERT INTO PATIENT SELECT * FROM src.PATIENT") +
                      (patient.isEmpty() ? QString() : QStringLiteral(" WHERE IdPat = ?"));
            else if (table == QLatin1String("SEJOUR"))
                sql = QStringLiteral("INSERT INTO SEJOUR SELECT * FROM src.SEJOUR") +
                      (patient.isEmpty() ? QString() : QStringLiteral(" WHERE NumAdmin = ?"));
            else if (table == QLatin1String("MVT"))
                sql = QStringLiteral("INSERT INTO MVT SELECT * FROM src.MVT") +
                      (patient.isEmpty() ? QString()
                                         : QStringLiteral(" WHERE IdSejour IN (SELECT IdSejour FROM SEJOUR)"));
            else
                sql = QStringLiteral("INSERT INTO RHS SELECT * FROM src.RHS") +
                      (patient.isEmpty() ? QString() : QStringLiteral(" WHERE IdMvt IN (SELECT IdMvt FROM MVT)"));
            // Only the PATIENT and SEJOUR filters take the patient as a bound value; the MVT and
            // RHS filters use subqueries on the new database and need no parameter.
            if (patient.isEmpty() || table == QLatin1String("MVT") || table == QLatin1String("RHS"))
                c.executer(sql);
            else
                c.executer(sql, {patient});
        }
        t.valider();
    }
    // The source is detached only after the transaction has closed, since SQLite will not detach a
    // database while a transaction is open.
    c.executer(QStringLiteral("DETACH DATABASE src"));
}

// Sorts its own copy and takes the element at size/2: {3, 1, 2} gives 2, and for an even count the
// upper of the two middle values. The vector must not be empty.
double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Saves `fois` new weeks of the summary through the door in the entry form's mode; the median time of one.
double enregistrer(const QString& base, const QString& ligneModele, const QString& dossier, int fois)
{
    Groupage::Interlocuteur interlocuteur;
    std::vector<double> temps;
    for (int k = 1; k <= fois; ++k) {
        QString ligne = ligneModele;
        // Each save rewrites the six-character week field with week k of 2030, so k = 1 gives
        // "012030" and k = 15 gives "152030"; every save adds a new week instead of repeating one.
        // The line keeps its length only while k stays at 99 or below.
        ligne.replace(FormatsRHS::kLongueurEntete + 74, 6,
                      QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) + QStringLiteral("2030"));
        // The one-line file is rewritten at the same path for each save.
        QString fichier = dossier + QStringLiteral("/$rhs.grp");
        if (!Ansi::ecrireLignes(fichier, {ligne}))
            throw Erreur(QStringLiteral("écriture impossible : %1").arg(fichier));
        ResultatImport r;
        // Only the door's construction and its call are timed; writing the file is not.
        temps.push_back(mesurer([&] {
            r = ImportRHS(Base::chaineConnexion(base), interlocuteur)
                    .Import_Fic_Sejour(fichier, 1, 1, QStringLiteral("2030"), QStringLiteral("ADM"));
        }));
        // In this mode a stored summary is reported by code 1; anything else stops the run with
        // the door's reason and message.
        if (r.code != 1)
            throw Erreur(QStringLiteral("résumé non enregistré (%1) %2").arg(static_cast<int>(r.raison)).arg(r.erreur));
    }
    return mediane(temps);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A missing argument gives 100,000 summaries and seed 1; an argument that is not a number
    // converts to 0.
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const quint32 graine = argc > 2 ? QString::fromLocal8Bit(argv[2]).toUInt() : 1;
    try {
        QTemporaryDir dossier;
        Environnement::definirDossierProgramme(dossier.path());
        const QDir d(dossier.path());
        for (const char* sous : {"Bd", "Temp", "Groupage/Kz34"})
            d.mkpath(QLatin1String(sous));
        const QString temp = d.filePath(QStringLiteral("Temp"));
        reglage(QStringLiteral("Temp"), temp);
        reglage(QStringLiteral("Tables"), d.filePath(QStringLiteral("Groupage/Kz34")));
        reglage(QStringLiteral("Tables2007"), d.filePath(QStringLiteral("Groupage/Kz34")));
        const QString cim = d.filePath(QStringLiteral("Bd/Cim.mde"));
        // The demonstration catalogue must have been built beforehand; the door reads its codes
        // from this copy.
        if (!QFile::copy(QStringLiteral(VANTOR_LIVRAISON_DIR "/Bd/Cim.mde"), cim))
            throw Erreur(QStringLiteral("catalogue de démonstration absent (construire catalogue_demo)"));
        reglage(QStringLiteral("Cim"), cim);
        // The counters of a grouping run that let its one line through.
        const QString quorl = d.filePath(QStringLiteral("Groupage/Kz34/Quorl.ini"));
        for (const auto& [cle, v] :
             {std::pair{"NbLus", "1"}, {"NbErrBloq", "0"}, {"NbErrNonBloq", "0"}, {"NbErrForm", "0"}})
            if (!Module6::EcrireIni(quorl, QStringLiteral("Résultats"), QLatin1String(cle), QLatin1String(v)))
                throw Erreur(QStringLiteral("Quorl.ini ne peut pas être écrit."));

        const QString source = d.filePath(QStringLiteral("Bd/Source.mdb"));
        Schema::creerBaseCourante(source);
        Generateur::Options o;
        o.patients = n;
        o.graine = graine;
        o.rhsMax = n;
        // rhsMax caps the generated summaries at n, the same count as patients.
        const Generateur::Bilan b = Generateur::remplir(Base::chaineConnexion(source), o);
        std::printf("base générée : %lld patients, %lld séjours, %lld mouvements, %lld résumés\n",
                    static_cast<long long>(b.patients), static_cast<long long>(b.sejours),
                    static_cast<long long>(b.mouvements), static_cast<long long>(b.rhs));

        // The grouped lines and the CSV are both read from the source in IdRhs order, so the door
        // and the tool load the same summaries.
        const QStringList lignes = lignesExport(source);
        QString fichier = temp + QStringLiteral("/rhs_import.grp");
        if (!Ansi::ecrireLignes(fichier, lignes))
            throw Erreur(QStringLiteral("écriture impossible : %1").arg(fichier));
        const QString csv = temp + QStringLiteral("/rhs.csv");
        ecrireCsv(source, QStringLiteral("SELECT * FROM RHS ORDER BY IdRhs"), csv);

        const QStringList sejours = {QStringLiteral("PATIENT"), QStringLiteral("SEJOUR")};
        const QString cible = d.filePath(QStringLiteral("Bd/Cible.mdb"));
        const QString reference = d.filePath(QStringLiteral("Bd/Reference.mdb"));
        // The target and the reference start from identical copies holding only patients and
        // stays.
        copier(source, cible, sejours);
        copier(source, reference, sejours);

        Groupage::Interlocuteur interlocuteur;
        ResultatImport r;
        const double tailleMo = static_cast<double>(QFileInfo(fichier).size()) / (1024.0 * 1024.0);
        // The peak is reset and the resident size read just before the door runs, so the
        // difference printed later is what the import itself took.
        remettreCrete();
        const double avantMo = residentMo();
        const double porte = mesurer(
            [&] { r = ImportRHS(Base::chaineConnexion(cible), interlocuteur).Import_Fic_Sejour(fichier, 0, 3); });
        const double creteApresMo = Mesures::creteMo();
        const qint64 stockes = Base::Connexion(cible).valeur(QStringLiteral("SELECT count(*) FROM RHS")).toLongLong();
        // In file mode the door reports success with code 0, and every written line must have
        // become a stored summary.
        if (r.code != 0 || stockes != lignes.size())
            throw Erreur(QStringLiteral("import incomplet : %1 résumés sur %2 (%3)")
                             .arg(stockes)
                             .arg(lignes.size())
                             .arg(r.erreur));

        QProcess sqlite;
        sqlite.setProgram(QStringLiteral("sqlite3"));
        sqlite.setArguments({reference});
        double import = 0;
        import = mesurer([&] {
            sqlite.start();
        sqlite.write(QStringLiteral(".mode csv\n.import %1 RHS\n").arg(csv).toUtf8());
        sqlite.closeWriteChannel();
        sqlite.waitForFinished(-1);
    });
    // A non-zero exit throws with the tool's error output, so a failed reference never yields a
    // ratio.
    if (sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        throw Erreur(
            QStringLiteral("sqlite3 .import a échoué : %1").arg(QString::fromUtf8(sqlite.readAllStandardError())));
    const qint64 importes = Base::Connexion(reference).valeur(QStringLiteral("SELECT count(*) FROM RHS")).toLongLong();

    std::printf("\nimport d'un fichier de %lld lignes groupées\n", static_cast<long long>(lignes.size()));
    std::printf("  porte (mode fichier)       : %10.1f ms (%lld résumés stockés)\n", porte,
                static_cast<long long>(stockes));
    std::printf("  référence sqlite3 .import  : %10.1f ms (%lld lignes)\n", import, static_cast<long long>(importes));
    std::printf("  rapport                    : %10.2f (objectif <= 2)\n", porte / import);
    std::printf("  mémoire prise par la porte : %10.1f Mo (crête %.1f Mo, avant %.1f Mo) pour un fichier de %.1f Mo, "
                "rapport %.2f (objectif < 2)\n",
                creteApresMo - avantMo, creteApresMo, avantMo, tailleMo, (creteApresMo - avantMo) / tailleMo);

    // One summary saved as new: a new week of the first summary's movement, under its patient.
    const Base::Connexion c(source, Base::Acces::Lecture);
    QSqlQuery q(c.db());
    // LIMIT 1 on kLecture gives the summary with the lowest IdRhs.
    if (!q.exec(QLatin1String(kLecture) + QStringLiteral(" LIMIT 1")) || !q.next())
        throw Erreur(QStringLiteral("aucun résumé"));
    // Here the identifier field carries the patient number (NumAdmin), not the stay's
    // administrative number used in the file import.
    const QString patient = q.value(QStringLiteral("NumAdmin")).toString();
    const QString modele = ligneGroupee(q, patient, q.value(QStringLiteral("NumSem")).toString());
    // The read is finished before the copies below open the same source.
    q.finish();
    const QString grande = d.filePath(QStringLiteral("Bd/Grande.mdb"));
    const QString petite = d.filePath(QStringLiteral("Bd/Petite.mdb"));
    // The large database gets every row; the small one only this patient's rows, through copier's
    // filters.
    copier(source, grande,
           {QStringLiteral("PATIENT"), QStringLiteral("SEJOUR"), QStringLiteral("MVT"), QStringLiteral("RHS")});
    copier(source, petite,
           {QStringLiteral("PATIENT"), QStringLiteral("SEJOUR"), QStringLiteral("MVT"), QStringLiteral("RHS")},
           patient);
    const int fois = 15;
    const double surGrande = enregistrer(grande, modele, temp, fois);
    const double surPetite = enregistrer(petite, modele, temp, fois);
    std::printf("\nenregistrement d'un résumé (médiane de %d)\n", fois);
    std::printf("  base de %lld résumés         : %10.2f ms\n", static_cast<long long>(b.rhs), surGrande);
    std::printf("  base d'un patient            : %10.2f ms\n", surPetite);
    std::printf("  rapport                      : %10.2f (objectif <= 2)\n", surGrande / surPetite);

    // The export over a period: the year with the most summaries, every one of its weeks.
    const int annee = Base::Connexion(source, Base::Acces::Lecture)
                          .valeur(QStringLiteral("SELECT substr(NumSem, 3, 4) FROM RHS GROUP BY 1 "
                                                 "ORDER BY count(*) DESC LIMIT 1"))
                          .toInt();
    // Under ISO week numbering, 4 January always falls in week 1 and 28 December in the year's
    // last week, so these two dates bound every week of the year.
    const ExportPeriode::Semaines ss = ExportPeriode::SemainesDesDates(QDate(annee, 1, 4), QDate(annee, 12, 28));
    const ExportPeriode::Semaines periode{ExportPeriode::enAAAASS(ss.premiere), ExportPeriode::enAAAASS(ss.derniere)};
    qint32 exportes = 0;
    // The timed span covers the period export and both associated files; the return values of the
    // last two are not checked.
    const double parPeriode = mesurer([&] {
        const ExportPeriode e(Base::chaineConnexion(source));
        exportes = e.ExporterPeriode(QStringLiteral("periode.txt"), temp, periode, 0, interlocuteur).ecrits;
        (void)e.CreerFichierHospPmsi(QStringLiteral("periode.txt"), temp, periode,
                                     ExportPeriode::ColonneHospPmsi::NumAdminSejour);
        (void)e.CreerFichierPatSej(QStringLiteral("periode.txt"), temp, periode);
    });
    qint64 videes = 0;
    const double vidage = mesurer([&] {
        const Base::Connexion cx(source, Base::Acces::Lecture);
        // A week such as "072030" becomes "2030" followed by "07", the integer 203007, so the
        // range compares year first, then week.
        const QString semaine = QStringLiteral("CAST(substr(R.NumSem, 3, 4) || substr(R.NumSem, 1, 2) AS INTEGER) "
                                               "BETWEEN ? AND ?");
        const QString depuis = QStringLiteral(" FROM RHS AS R JOIN MVT AS M ON M.IdMvt = R.IdMvt "
                                              "JOIN SEJOUR AS S ON S.IdSejour = M.IdSejour WHERE ") +
                               semaine;
        const QStringList requetes = {QStringLiteral("SELECT R.*") + depuis,
                                      QStringLiteral("SELECT DISTINCT S.IdSejour, S.NumAdminSejour") + depuis,
                                      QStringLiteral("SELECT DISTINCT S.IdSejour, S.NumAdmin, S.NumAdminSejour") +
                                          depuis};
        for (int k = 0; k < requetes.size(); ++k) {
            QFile f(temp + QStringLiteral("/vidage%1.txt").arg(k));
            if (!f.open(QIODevice::WriteOnly))
                throw Erreur(QStringLiteral("écriture impossible : %1").arg(f.fileName()));
            QTextStream sortie(&f);
            // The bounds are bound as integers in that same year-week form.
            QSqlQuery r = cx.executer(requetes[k], {periode.premiere.toInt(), periode.derniere.toInt()});
            const int colonnes = r.record().count();
            while (r.next()) {
                for (int i = 0; i < colonnes; ++i)
                    sortie << r.value(i).toString() << ';';
                sortie << "\r\n";
                // Only rows of the first query, the summaries, are counted; the two stay listings
                // are written but not counted.
                videes += k == 0 ? 1 : 0;
            }
        }
    });
    std::printf("\nexport de l'année %d avec ses deux fichiers associés\n", annee);
    std::printf("  export sur une période         : %10.1f ms (%lld résumés)\n", parPeriode,
                static_cast<long long>(exportes));
    std::printf("  référence (SELECT et listes)   : %10.1f ms (%lld lignes)\n", vidage, static_cast<long long>(videes));
    std::printf("  rapport                        : %10.2f (objectif <= 2)\n", parPeriode / vidage);
}
catch (const Erreur& e)
{
    std::fprintf(stderr, "%s\n", qPrintable(e.description()));
    return 1;
}
return 0;
}
