/*
 * Builds the printed pages as lists of HTML lines and hands them to the desktop. ImprimerSejour
 * fills the page from the rows of the stay query. ImprimerRHS fills it from the summary, stay and
 * grouping records. ImprimerPatient fills it from one patient row. Each begins with
 * EcrireEnteteHtml, and text values from rows or records pass through echapper. Code labels are
 * read from the movement code lists. Impression::publier ends each run: it writes the page under
 * the fixed name given by fichierPage, then asks Shell to open or print it.
 */
#include "Impression.h"

#include "Ansi.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Fiches.h"
#include "Fichiers.h"
#include "FichiersTravail.h"
#include "Ini.h"
#include "Schema.h"
#include "Semaines.h"
#include "Shell.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

const QString kQ = QStringLiteral("\"");

// Starts a new line in the small font. The text is inserted as given, so callers escape any value
// in it first.
QString ligneDetail(const QString& texte)
{
    return QStringLiteral("<br><font size=-1>") + texte + QStringLiteral("</font>");
}

// Opens a paragraph with a bold, italic, underlined small heading. Like ligneDetail, it does not
// escape its text.
QString titreSection(const QString& texte)
{
    return QStringLiteral("<p><b><i><u><font size=-1>") + texte + QStringLiteral("</font></u></i></b>");
}

// Therapist times in the order of Tmp(1..12) and of the columns TmpMeca to TmpBalneo.
const std::array<QString, 12> kTemps = {
    QStringLiteral("R&eacute;&eacute;ducation M&eacute;canique: "),
    QStringLiteral("R&eacute;&eacute;ducation Sensori-motrice: "),
    QStringLiteral("R&eacute;&eacute;ducation Neuro-Psychologique: "),
    QStringLiteral("R&eacute;&eacute;ducation Cardio-Respiratoire: "),
    QStringLiteral("R&eacute;&eacute;ducation Nutritionnelle: "),
    QStringLiteral("R&eacute;&eacute;ducation Uro-Sphinct&eacute;rienne: "),
    QStringLiteral("R&eacute;adaptation-R&eacute;insertion: "),
    QStringLiteral("Adaptation d'Appareillage: "),
    QStringLiteral("R&eacute;&eacute;ducation Collective: "),
    QStringLiteral("Bilans: "),
    QStringLiteral("Physioth&eacute;rapie: "),
    QStringLiteral("Baln&eacute;oth&eacute;rapie: "),
};
// The six items in the order of the six characters of the Dependance column (EcrireSectionRHS) and
// of F.Dependance[1..6] (ImprimerRHS).
const std::array<QString, 6> kDependances = {
    QStringLiteral("Habillage: "),  QStringLiteral("D&eacute;placement: "), QStringLiteral("Alimentation: "),
    QStringLiteral("Continence: "), QStringLiteral("Comportement: "),       QStringLiteral("Relation: "),
};

// The wheelchair line: true prints "Oui", false prints "Non".
QString fauteuil(bool utilise)
{
    return QStringLiteral("<p><b><font size=-1><i>Utilisation Fauteuil Roulant:</i> </font></b><font size=-1>") +
           (utilise ? QStringLiteral("Oui") : QStringLiteral("Non")) + QStringLiteral("</font>");
}

// An empty date prints "Aucune"; any other date is escaped and printed as it is.
QString dateChirurgie(const QString& date)
{
    return QStringLiteral("<br><font size=-1>Date de dernière Intervention Chirurgicale: ") +
           (date.isEmpty() ? QStringLiteral("Aucune") : Impression::echapper(date)) + QStringLiteral("</font>");
}

// The label of a code in a section of the movement code lists; empty when the code has no key.
QString libelleCode(const QString& section, const QString& code)
{
    // The label comes back unescaped; every caller passes it through echapper before it enters the
    // page.
    return Module6::LireIni(Environnement::fichierCfgMvt(), section, code);
}

// Searches the record's field names in order, ignoring case, and returns the first match. The
// lookup throws rather than returning an empty value, so a query that lacks a column fails loudly
// instead of printing a blank.
QVariant colonne(const QSqlRecord& ligne, const QString& nom)
{
    for (int i = 0; i < ligne.count(); ++i) {
        if (ligne.fieldName(i).compare(nom, Qt::CaseInsensitive) == 0)
            return ligne.value(i);
    }
    throw Erreur(QStringLiteral("La colonne %1 manque à la requête d'impression.").arg(nom));
}

// The raw text of a column, empty when it holds no value.
QString texte(const QSqlRecord& ligne, const QString& nom)
{
    const QVariant v = colonne(ligne, nom);
    // A NULL column reads as an empty string.
    return v.isNull() ? QString() : v.toString();
}

// The text of a column as it goes into the page.
QString valeur(const QSqlRecord& ligne, const QString& nom)
{
    // Every column value taken through here is escaped, so row data cannot inject markup.
    return Impression::echapper(texte(ligne, nom));
}

// A value compared as a number (a text "1" counts as 1).
bool vautUn(const QString& v)
{
    // Surrounding blanks are trimmed before conversion, so " 1 " and "1.0" give true. "2", "" and
    // "abc" give false, the last two because the conversion fails.
    bool ok = false;
    const double n = v.trimmed().toDouble(&ok);
    return ok && n == 1.0;
}

} // namespace

namespace Impression {

// Works on code points rather than UTF-16 units, so a character outside the basic plane is one
// reference, not two halves. The five markup characters become entities. Any other character is
// kept when Ansi::representable accepts it, and otherwise becomes a decimal reference. "A<B" gives
// "A&lt;B", and U+03A9, which Windows-1252 lacks, gives "&#937;".
QString echapper(const QString& valeur)
{
    QString sortie;
    // Only a lower bound: each entity or reference makes the result longer than the input.
    sortie.reserve(valeur.size());
    for (const char32_t c : valeur.toUcs4()) {
        switch (c) {
        case U'&':
            sortie += QStringLiteral("&amp;");
            break;
        case U'<':
            sortie += QStringLiteral("&lt;");
            break;
        case U'>':
            sortie += QStringLiteral("&gt;");
            break;
        case U'"':
            sortie += QStringLiteral("&quot;");
            break;
        case U'\'':
            sortie += QStringLiteral("&#39;");
            break;
        default: {
            // Rebuilds the single code point as a string (two UTF-16 units when it lies outside
            // the basic plane) so the representability check sees the whole character.
            const QString car = QString::fromUcs4(&c, 1);
            if (Ansi::representable(car))
                sortie += car;
            else
                sortie += QStringLiteral("&#%1;").arg(static_cast<quint32>(c));
        }
        }
    }
    return sortie;
}

// A given folder always yields the same path, so every page printed from that folder goes to one
// file name.
QString fichierPage(const QString& dossier)
{
    return dossier + QStringLiteral("/impr$$.htm");
}

void publier(const QString& chemin, const QStringList& page, const QString& verbe)
{
    // Creates the page's folder when it is missing. The result is not checked: if the folder
    // cannot be made, the write below fails and throws.
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    if (!Ansi::ecrireLignes(chemin, page))
        throw Erreur(QStringLiteral("Impossible d'écrire la page %1").arg(QDir::toNativeSeparators(chemin)));
    // The page is handed to the desktop only once the file is found on disk.
    if (Module6::FichierExiste(chemin))
        Shell::executer(verbe, chemin);
}

} // namespace Impression

namespace Module6 {

// Appends five lines: the opening html and head tags, a meta line declaring iso-8859-1, a
// generator meta line, the escaped title, and a style line that closes head and opens body.
void EcrireEnteteHtml(QStringList& page, const QString& sTitre)
{
    page << QStringLiteral("<html><head>")
         << QStringLiteral("<meta http-equiv=") + kQ + QStringLiteral("Content-Type") + kQ +
                QStringLiteral(" content=") + kQ + QStringLiteral("text/html; charset=iso-8859-1") + kQ +
                QStringLiteral(" > ")
         << QStringLiteral("<meta name=") + kQ + QStringLiteral("GENERATOR") + kQ + QStringLiteral(" content=") + kQ +
                QStringLiteral("Mozilla/4.75 [fr] (WinNT; U) [Netscape]") + kQ + QStringLiteral(">")
         << QStringLiteral("<title>") + Impression::echapper(sTitre) + QStringLiteral("</title>")
         << QStringLiteral("<style type=") + kQ + QStringLiteral("text/css") + kQ +
                QStringLiteral("><!- stylebody{font-family:sans-serif;font_size:10;}</style></head><body>");
}

// Sex prints "Masculin" only when the Sexe column is numerically 1; anything else, empty included,
// prints "Féminin".
void EcrireSectionPatient(QStringList& page, const QSqlRecord& ligne)
{
    page << QStringLiteral("<br>") + titreSection(QStringLiteral("*Patient:"))
         << ligneDetail(QStringLiteral("Nom : ") + valeur(ligne, QStringLiteral("Nom")))
         << ligneDetail(QStringLiteral("Pr&eacute;nom : ") + valeur(ligne, QStringLiteral("Prenom")))
         << ligneDetail(QStringLiteral("Sexe : ") + (vautUn(texte(ligne, QStringLiteral("Sexe")))
                                                         ? QStringLiteral("Masculin")
                                                         : QStringLiteral("Féminin")))
         << ligneDetail(QStringLiteral("N°.Identifiant par Patient (IPP) : ") + valeur(ligne, QStringLiteral("IdPat")))
         << QStringLiteral("<br>");
}

// The activity type is the label of the SEJOUR.TypeActiv code in the TypeActivite section. The
// stay number follows it, then an empty line and a break.
void EcrireSectionSejour(QStringList& page, const QSqlRecord& ligne)
{
    const QString type = libelleCode(QStringLiteral("TypeActivite"), texte(ligne, QStringLiteral("SEJOUR.TypeActiv")));
    page << QStringLiteral("<br><b><i><u><font size=-1>*S&eacute;jour:</i></b></u></font><font size=-1>  ") +
                Impression::echapper(type) + QStringLiteral("</font>")
         << ligneDetail(QStringLiteral("N°.S&eacute;jour SSR: ") + valeur(ligne, QStringLiteral("SEJOUR.IdSejour")))
         << QString() << QStringLiteral("<br>");
}

// The medical unit is printed between single quotes. Without an entry date only this heading
// appears. Otherwise an entry line and an exit line follow, the exit line being written even when
// DateSor is empty.
void EcrireSectionMouvement(QStringList& page, const QSqlRecord& ligne)
{
    page << QStringLiteral("<br><b><i><u><font size=-1>*Mouvement à l'Unit&eacute; M&eacute;dicale:</u></i></b>  '") +
                valeur(ligne, QStringLiteral("Um")) + QStringLiteral("'</font>");
    if (texte(ligne, QStringLiteral("DateEnt")).isEmpty())
        return;
    // Parameters: the prefix, then the date column, the mode column and its code section, then the
    // place column and its code section. The date goes through Semaines::dateAvecBarres, and each
    // label is looked up and escaped.
    const auto bout = [&](const QString& debut, const QString& date, const QString& mode, const QString& sectionMode,
                          const QString& lieu, const QString& sectionLieu) {
        return ligneDetail(debut + Impression::echapper(Semaines::dateAvecBarres(texte(ligne, date))) +
                           QStringLiteral("  [") + Impression::echapper(libelleCode(sectionMode, texte(ligne, mode))) +
                           QStringLiteral(" - ") + Impression::echapper(libelleCode(sectionLieu, texte(ligne, lieu))) +
                           QStringLiteral("]"));
    };
    page << bout(QStringLiteral("du "), QStringLiteral("DateEnt"), QStringLiteral("ModeEnt"),
                 QStringLiteral("ModeEntree"), QStringLiteral("Provenance"), QStringLiteral("Provenance"))
         << bout(QStringLiteral("au "), QStringLiteral("DateSor"), QStringLiteral("ModeSor"),
                 QStringLiteral("ModeSortie"), QStringLiteral("Destination"), QStringLiteral("Destination"));
}

void EcrireSectionRHS(QStringList& page, const QSqlRecord& ligne)
{
    // Jours and Dependance are read raw so they can be cut into pieces; each piece is escaped
    // where it is printed.
    const QString jours = texte(ligne, QStringLiteral("Jours"));
    const QString dependance = texte(ligne, QStringLiteral("Dependance"));
    const QString lundi = Semaines::lundiAffiche(texte(ligne, QStringLiteral("NumSem")));
    page << QStringLiteral("<br>") +
                titreSection(QStringLiteral("*R&eacute;sum&eacute; Hebdomadaire Standardis&eacute;")) +
                QStringLiteral("<font size=-1> du Lundi ") + Impression::echapper(lundi) + QStringLiteral("</font>")
         << ligneDetail(QStringLiteral("Journ&eacute;es de pr&eacute;sence: ") + Impression::echapper(jours.left(5)) +
                        QLatin1Char(' ') + Impression::echapper(jours.right(2)))
         << dateChirurgie(texte(ligne, QStringLiteral("DateC"))) << QStringLiteral("<br>")
         << QStringLiteral(
                "<br><font size=-1><b>Finalit&eacute; Principale de Prise en Charge: </font></b><font size=-1>") +
                valeur(ligne, QStringLiteral("CodeP")) + QStringLiteral("</font>")
         << QStringLiteral("<br><b><font size=-1>Manifestation Morbide Principale: </font></b><font size=-1>") +
                valeur(ligne, QStringLiteral("CodeM")) + QStringLiteral("</font>")
         << QStringLiteral("<br><b><font size=-1>Affection Etiologique: </font></b><font size=-1>") +
                valeur(ligne, QStringLiteral("CodeE")) + QStringLiteral("</font>")
         << titreSection(QStringLiteral("Diagnostics associ&eacute;s :"));
    // All five Diag columns are printed, empty ones included.
    for (int i = 1; i <= 5; ++i)
        page << ligneDetail(valeur(ligne, QStringLiteral("Diag%1").arg(i)));
    page << titreSection(QStringLiteral("Actes m&eacute;dicaux :"))
         << ligneDetail(valeur(ligne, QStringLiteral("Actes")))
         << titreSection(QStringLiteral("Temps Intervenants (en minutes):"));
    // The list must hold at least twelve names, in the order of kTemps, because at() is indexed by
    // the position in kTemps.
    const QStringList colonnesTemps = Schema::colonnesTemps();
    for (size_t i = 0; i < kTemps.size(); ++i)
        page << ligneDetail(kTemps[i] + valeur(ligne, colonnesTemps.at(static_cast<qsizetype>(i))));
    page << titreSection(QStringLiteral("D&eacute;pendance:"));
    // One character per item, so "123456" gives Habillage 1 through Relation 6. A shorter text
    // leaves the last items empty.
    for (size_t i = 0; i < kDependances.size(); ++i)
        page << ligneDetail(kDependances[i] + Impression::echapper(dependance.mid(static_cast<qsizetype>(i), 1)));
    page << fauteuil(vautUn(texte(ligne, QStringLiteral("FauteuilR")))) << QStringLiteral("<br>")
         << titreSection(QStringLiteral("R&eacute;sultat de groupage :"))
         << ligneDetail(QStringLiteral("Cat&eacute;gorie Majeure Clinique: ") + valeur(ligne, QStringLiteral("CMC")))
         << ligneDetail(QStringLiteral("Groupe Homog&egrave;ne de Journ&eacute;es: ") +
                        valeur(ligne, QStringLiteral("GHJ")))
         << ligneDetail(QStringLiteral("Code Retour: ") + valeur(ligne, QStringLiteral("CodeRet")))
         << QStringLiteral("<br>");
}

// The F, S and R arrays are read from index 1: F.Code[1..3], F.Diag[1..5], F.Actes[1..10],
// F.Tmp[1..12], F.Dependance[1..6] and F.Jours[1..7].
bool ImprimerRHS(const FicheRHS& F, const FicheSM& S, const ResultatGroupage& R, const QString& sEntete,
                 const QString& sTitre)
{
    using Impression::echapper;
    const auto libelle = [](const QString& section, const QString& code) {
        return echapper(libelleCode(section, code));
    };
    const auto codeEtLibelle = [](const QString& code, const QString& lib) {
        return echapper(code) + QStringLiteral(" : ") + echapper(lib);
    };
    QStringList page;
    EcrireEnteteHtml(page, sTitre);
    page << QStringLiteral("<b>R&eacute;sum&eacute; Hebdomadaire Standardis&eacute;</b> - Lundi du ") +
                echapper(F.Lundi)
         << QStringLiteral("<p><font size=-1>") + sEntete + QStringLiteral("</font>")
         << ligneDetail(libelle(QStringLiteral("TypeActivite"), S.TypeActiv))
         << QStringLiteral("<font size=-1> / Unité Médicale: ") + echapper(S.Um) + QStringLiteral("</font>");
    // The entry line is written only when an entry date exists. The exit line is written only when
    // both dates exist.
    if (!S.DateEnt.isEmpty()) {
        page << ligneDetail(QStringLiteral("Du: ") + echapper(S.DateEnt) + QStringLiteral(" (") +
                            libelle(QStringLiteral("ModeEntree"), S.ModeEnt) + QStringLiteral(" - ") +
                            libelle(QStringLiteral("Provenance"), S.Provenance) + QStringLiteral(")"));
        if (!S.DateSor.isEmpty())
            page << ligneDetail(QStringLiteral("Au: ") + echapper(S.DateSor) + QStringLiteral(" (") +
                                libelle(QStringLiteral("ModeSortie"), S.ModeSor) + QStringLiteral(" - ") +
                                libelle(QStringLiteral("Destination"), S.Destination) + QStringLiteral(")"));
    }
    // Joins the seven day values, with a blank before the sixth: {1,1,1,1,1,0,0} gives "11111 00",
    // the same layout as the stay page.
    QString jours;
    for (int i = 1; i <= 7; ++i)
        jours += (i == 6 ? QStringLiteral(" ") : QString()) + QString::number(F.Jours[i]);
    page << QStringLiteral("<br>") << ligneDetail(QStringLiteral("Journées de présence: ") + jours)
         << dateChirurgie(F.DateC) << QStringLiteral("<br>")
         << QStringLiteral(
                "<br><font size=-1><b>Finalit&eacute; Principale de Prise en Charge - </font></b><font size=-1>") +
                echapper(F.Code[1])
         << QStringLiteral(" : ") + echapper(F.LibCode[1]) + QStringLiteral("</font>")
         << QStringLiteral("<br><b><font size=-1>Manifestation Morbide Principale - </font></b><font size=-1>") +
                echapper(F.Code[2])
         << QStringLiteral(" : ") + echapper(F.LibCode[2]) + QStringLiteral("</font>")
         << QStringLiteral("<br><b><font size=-1>Affection Etiologique - </font></b><font size=-1>") +
                echapper(F.Code[3])
         << QStringLiteral(" : ") + echapper(F.LibCode[3]) + QStringLiteral("</font>")
         << titreSection(QStringLiteral("Diagnostics associ&eacute;s :"));
    // The list is printed only when the first diagnosis is not blank. All five lines then appear,
    // blank ones included.
    if (!F.Diag[1].trimmed().isEmpty()) {
        for (int i = 1; i <= 5; ++i)
            page << ligneDetail(codeEtLibelle(F.Diag[i], F.LibDiag[i]));
    }
    page << titreSection(QStringLiteral("Actes m&eacute;dicaux :"));
    // The same rule applies to acts: nothing is printed when the first act is blank, otherwise all
    // ten lines are printed.
    if (!F.Actes[1].trimmed().isEmpty()) {
        for (int i = 1; i <= 10; ++i)
            page << ligneDetail(codeEtLibelle(F.Actes[i], F.LibActes[i]));
    }
    page << titreSection(QStringLiteral("Temps Intervenants (en minutes):"));
    // Tmp[i] pairs with kTemps[i-1].
    for (int i = 1; i <= 12; ++i)
        page << ligneDetail(kTemps[static_cast<size_t>(i - 1)] + QString::number(F.Tmp[i]));
    page << titreSection(QStringLiteral("D&eacute;pendances :"));
    for (int i = 1; i <= 6; ++i)
        page << ligneDetail(kDependances[static_cast<size_t>(i - 1)] + QString::number(F.Dependance[i]));
    // Here the wheelchair is "Oui" only when FauteuilR equals exactly 1.
    page << fauteuil(F.FauteuilR == 1) << QStringLiteral("<br>") << titreSection(QStringLiteral("Groupage :"))
         << ligneDetail(QStringLiteral("Cat&eacute;gorie Majeure Clinique (") + echapper(R.CMC) +
                        QStringLiteral(") : ") + echapper(R.LibCMC))
         << ligneDetail(QStringLiteral("Groupe Homog&egrave;ne de Journ&eacute;es (") + echapper(R.GHJ) +
                        QStringLiteral(") : ") + echapper(R.LibGHJ))
         << ligneDetail(QStringLiteral("Code Retour (") + echapper(R.CodeRet) + QStringLiteral(") : ") +
                        echapper(R.LibCodeRet))
         << QStringLiteral("</body></html>");

    // The Erreur that publier throws when the page cannot be written becomes false, so this
    // function never throws it.
    try {
        Impression::publier(Impression::fichierPage(FichiersTravail::dossierTemp()), page, Shell::kImprimer);
    } catch (const Erreur&) {
        return false;
    }
    return true;
}

// The first row feeds the patient and stay sections. The do-while then starts again from that same
// row, so each row, the first included, adds one movement section and one summary section.
bool ImprimerSejour(const QString& sRequete, const QVariantList& valeurs, const QString& sConnexion)
{
    QStringList page;
    {
        // The connection and query live in this block, so they are released before the page file
        // is written and opened.
        const Base::Connexion connexion(sConnexion);
        Base::Requete q(connexion, sRequete);
        q.executer(valeurs);
        // With no row, the function returns before any line is built, and no file is touched.
        if (!q.suivant())
            return false;
        EcrireEnteteHtml(page, QStringLiteral("Impression"));
        EcrireSectionPatient(page, q.ligne());
        EcrireSectionSejour(page, q.ligne());
        page << QStringLiteral("<hr SIZE=2 NOSHADE WIDTH=") + kQ + QStringLiteral("100%") + kQ + QStringLiteral(">");
        do {
            EcrireSectionMouvement(page, q.ligne());
            page << QStringLiteral("<hr SIZE=1 NOSHADE WIDTH=") + kQ + QStringLiteral("100%") + kQ +
                        QStringLiteral(">");
            EcrireSectionRHS(page, q.ligne());
        } while (q.suivant());
    }
    // Unlike in ImprimerRHS, a write failure is not caught here: the Erreur reaches the caller.
    Impression::publier(Impression::fichierPage(FichiersTravail::dossierTempProgramme()), page, Shell::kOuvrir);
    return true;
}

// The page holds only the head lines and the patient section.
void ImprimerPatient(const QSqlRecord& ligne)
{
    QStringList page;
    EcrireEnteteHtml(page, QStringLiteral("Impression"));
    EcrireSectionPatient(page, ligne);
    Impression::publier(Impression::fichierPage(FichiersTravail::dossierTemp()), page, Shell::kOuvrir);
}

} // namespace Module6
