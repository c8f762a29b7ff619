/*
 * Reads and writes the program's settings in Vantor.ini through Module6::LireIni and
 * Module6::EcrireIni, with defaults built under the program folder. The getters read the file
 * again at each call, and a blank Temp or Tables setting falls back on a folder of the program.
 * Three functions write the file: CreerIniDefaut only when the file is not found, CompleterIni to
 * fill blank keys, and MigrerIni to record the layout mark in an order that lets a failed run be
 * tried again.
 */
#include "Reglages.h"

#include "Base.h"
#include "Environnement.h"
#include "Ini.h"
#include "Version.h"

#include <QFileInfo>

namespace {

// The keys of section Variables, set to "1" both by the creation and by the completion of the
// file.
const char* const kVariables[] = {"Actes_Medicaux",        "Codes_Principaux", "Dependances",
                                  "Diagnostics_Associees", "Fauteuil_Roulant", "Temps_Intervenants"};

QString sousDossier(const QString& chemin)
{
    // This is a plain concatenation, so chemin must start with "/": for example "/Temp" gives the
    // program folder followed by "/Temp".
    return Environnement::dossierProgramme() + chemin;
}

} // namespace

namespace Reglages {

bool finessValide(const QString& finess)
{
    if (finess.size() != 9)
        return false;
    for (qsizetype i = 0; i < finess.size(); ++i) {
        const QChar c = finess.at(i);
        const bool chiffre = c >= u'0' && c <= u'9';
        // Only the second character, index 1, may be a letter, and only an uppercase A or B.
        // "2A0000001" passes, while "20A000001" and "2a0000001" fail.
        if (!chiffre && !(i == 1 && (c == u'A' || c == u'B')))
            return false;
    }
    return true;
}

QString baseParDefaut()
{
    return sousDossier(QStringLiteral("/Bd/Bdio.mdb"));
}

QString cimParDefaut()
{
    return sousDossier(QStringLiteral("/Bd/Cim.mde"));
}

QString dossierGroupage(const QString& fonction)
{
    return sousDossier(QStringLiteral("/Groupage/") + fonction);
}

QString fonctionGroupage(int anneeSemaine)
{
    // The year ranges are checked in order: 2001 gives Kz12, 2002 gives Kz23, 2003 to 2006 give
    // the pre-2007 folder, and 2007 or later gives the current one.
    if (anneeSemaine < 2002)
        return QStringLiteral("Kz12");
    if (anneeSemaine == 2002)
        return QStringLiteral("Kz23");
    if (anneeSemaine < 2007)
        return QString::fromLatin1(Version::kDossierAvant2007);
    return QString::fromLatin1(Version::kCommentaire);
}

QString fichier(const QString& cle)
{
    return Module6::LireIni(Environnement::fichierIni(), Section::kFichiers, cle);
}

QString cheminBase()
{
    return fichier(Cle::kBase);
}

QString connexionBase()
{
    return Base::chaineConnexion(cheminBase());
}

QString cheminCatalogue()
{
    return fichier(Cle::kCim);
}

QString dossierTemp()
{
    const QString t = fichier(Cle::kTemp).trimmed();
    // A value made only of blanks counts as missing, so the work folder is never an empty path.
    return t.isEmpty() ? Environnement::fichierProgramme(QStringLiteral("Temp")) : t;
}

QString dossierFonction(const QString& annee)
{
    // Only the exact text "2007" selects Tables2007; "2008" or " 2007" read Tables.
    const QString f = fichier(annee == QLatin1String("2007") ? Cle::kTables2007 : Cle::kTables).trimmed();
    return f.isEmpty() ? dossierGroupage(QString::fromLatin1(Version::kCommentaire)) : f;
}

bool definirBase(const QString& chemin)
{
    return Module6::EcrireIni(Environnement::fichierIni(), Section::kFichiers, Cle::kBase, chemin);
}

bool definirTables(const QString& dossier)
{
    return Module6::EcrireIni(Environnement::fichierIni(), Section::kFichiers, Cle::kTables, dossier);
}

bool CreerIniDefaut(const QString& fichierIni)
{
    // The existence check goes through Environnement::trouverFichier, while the writes go to
    // fichierIni exactly as given.
    if (QFileInfo::exists(Environnement::trouverFichier(fichierIni)))
        return false;
    bool ecrit = true;
    const auto ecrire = [&](const QString& section, const QString& cle, const QString& valeur) {
        // The write is called before ecrit is tested, so every key is attempted even after a
        // failure, and any failure makes the result false.
        ecrit = Module6::EcrireIni(fichierIni, section, cle, valeur) && ecrit;
    };
    ecrire(Section::kEtablissement, Cle::kEtabNom, QString());
    ecrire(Section::kEtablissement, Cle::kFiness, QString());
    ecrire(QStringLiteral("Bases"), QStringLiteral("1"), QString());
    ecrire(Section::kFichiers, Cle::kCim, cimParDefaut());
    ecrire(Section::kFichiers, Cle::kExport, sousDossier("/Export"));
    ecrire(Section::kFichiers, Cle::kSauver, sousDossier("/Sauver"));
    ecrire(Section::kFichiers, Cle::kTables, dossierGroupage(Version::kCommentaire));
    ecrire(Section::kFichiers, Cle::kTemp, sousDossier("/Temp"));
    ecrire(Section::kFichiers, Cle::kSql, sousDossier("/Bd/requetes.sql"));
    for (const char* v : kVariables)
        ecrire(QStringLiteral("Variables"), QLatin1String(v), QStringLiteral("1"));
    return ecrit;
}

void MigrerIni(const QString& fichierIni)
{
    using Module6::EcrireIni;
    // The first mark is read back after it is written; if it cannot be confirmed, the folders are
    // left untouched.
    if (!EcrireIni(fichierIni, Section::kMaj, Cle::kLog, QStringLiteral("24")) ||
        Module6::LireIni(fichierIni, Section::kMaj, Cle::kLog) != QLatin1String("24"))
        return;
    // The layout is marked done only once both folders are written, so that a failed start tries again.
    if (EcrireIni(fichierIni, Section::kFichiers, Cle::kTables, dossierGroupage(Version::kDossierAvant2007)) &&
        EcrireIni(fichierIni, Section::kFichiers, Cle::kTables2007, dossierGroupage(Version::kCommentaire)))
        (void)EcrireIni(fichierIni, Section::kMaj, Cle::kLog, QStringLiteral("2.5"));
}

} // namespace Reglages

namespace Module1 {

void CompleterIni(const QString& fichierIni)
{
    // Blankness is judged in the program's own Vantor.ini, but the defaults are written into
    // fichierIni.
    const QString lu = Environnement::fichierIni();
    auto completer = [&](const QString& section, const QString& cle, const QString& defaut) {
        // A key that cannot be written stays blank, and its reader falls back on the same default.
        if (Module6::LireIni(lu, section, cle).trimmed().isEmpty())
            (void)Module6::EcrireIni(fichierIni, section, cle, defaut);
    };
    using namespace Reglages;
    completer(Section::kFichiers, Cle::kBase, baseParDefaut());
    completer(Section::kFichiers, Cle::kCim, cimParDefaut());
    completer(Section::kFichiers, Cle::kExport, sousDossier("/Export"));
    completer(Section::kFichiers, Cle::kTables, dossierGroupage(Version::kCommentaire));
    completer(Section::kFichiers, Cle::kTemp, sousDossier("/Temp"));
    completer(Section::kFichiers, Cle::kSauver, sousDossier("/Sauver"));
    completer(Section::kFichiers, Cle::kSql, sousDossier("/Bd/Requetes.sql"));
    for (const char* v : kVariables)
        completer(QStringLiteral("Variables"), QLatin1String(v), QStringLiteral("1"));
}

} // namespace Module1
