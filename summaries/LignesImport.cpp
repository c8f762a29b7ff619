/*
 * Cuts grouped RHS lines into rows of NbColonnes text views and judges them for the import door.
 * The format code of a line picks one of three blocks. coupes works out once per block, from the
 * FormatsRHS layouts, where each column is cut; decouper applies that without copying, so a row is
 * valid only while its line lives. juger, jugerTypeSemaine and jugerTypeActivite each return a
 * French reason for refusing a cut row, or an empty text when it passes. nom gives the column
 * names for the work table that creation builds and for the stored column lists.
 */
#include "LignesImport.h"

#include "Base.h"
#include "FormatsRHS.h"
#include "Semaines.h"
#include "TexteDecimal.h"
#include "TypeEtSemaines.h"

#include <algorithm>

namespace LignesImport {

namespace {

// The names of the twelve time columns, indexed from Tmp1 in nom.
const char* const kTemps[] = {"TmpMeca", "TmpSenso", "TmpNeuro",   "TmpCardio", "TmpNutri",  "TmpUro",
                              "TmpRein", "TmpAdap",  "TmpCollect", "TmpBilan",  "TmpPhysio", "TmpBalneo"};

// The names of the columns up to CodeE, indexed by column from 0; champDe's communs table lists
// the matching layout fields in the same order.
const char* const kCommuns[] = {"Cmc",        "Ghj",     "CodeRet", "Finess",      "IdSejour", "TypeActiv",
                                "IdPatient",  "DateN",   "Sexe",    "CodeGeo",     "DateEnt",  "ModeEnt",
                                "Provenance", "DateSor", "ModeSor", "Destination", "NumSem",   "Jours",
                                "Um",         "DateC",   "CodeP",   "CodeM",       "CodeE"};

// Where a column is cut from: an absent field of the layout holds its blanks instead.
struct Coupe
{
    int debut = 0;   // from 0, in the grouped line
    int largeur = 0; // -1: to the end of the line
    QString defaut;  // for a field the layout does not hold
};

// M11 is cut with the M01 layout and M12/M13 with M02; M14/MB4, and any other value, is cut with
// M04.
FormatsRHS::Format formatDe(Bloc bloc)
{
    switch (bloc) {
    case Bloc::M11:
        return FormatsRHS::Format::M01;
    case Bloc::M12M13:
        return FormatsRHS::Format::M02;
    case Bloc::M14MB4:
        break;
    }
    return FormatsRHS::Format::M04;
}

FormatsRHS::Champ champDe(int colonne)
{
    using FormatsRHS::Champ;
    static const Champ communs[] = {
        FormatsRHS::Cmc,        FormatsRHS::Ghj,       FormatsRHS::CodeRet,     FormatsRHS::Finess,
        FormatsRHS::IdSejour,   FormatsRHS::TypeActiv, FormatsRHS::Identifiant, FormatsRHS::DateN,
        FormatsRHS::Sexe,       FormatsRHS::CodeGeo,   FormatsRHS::DateEnt,     FormatsRHS::ModeEnt,
        FormatsRHS::Provenance, FormatsRHS::DateSor,   FormatsRHS::ModeSor,     FormatsRHS::Destination,
        FormatsRHS::NumSem,     FormatsRHS::Jours,     FormatsRHS::Um,          FormatsRHS::DateC,
        FormatsRHS::CodeP,      FormatsRHS::CodeM,     FormatsRHS::CodeE};
    // The tests rely on the column order: the common columns up to CodeE, then the diagnoses
    // before ZoneReservee, then the time columns before NbActes. Each range is mapped by its
    // offset, so Diag1 + 7 gives FormatsRHS::Diag1 + 7.
    if (colonne <= CodeE)
        return communs[colonne];
    if (colonne < ZoneReservee)
        return static_cast<Champ>(FormatsRHS::Diag1 + (colonne - Diag1));
    if (colonne == ZoneReservee)
        return FormatsRHS::ZoneReservee;
    if (colonne == Dependance)
        return FormatsRHS::Dependance;
    if (colonne == FauteuilR)
        return FormatsRHS::FauteuilR;
    if (colonne < NbActes)
        return static_cast<Champ>(FormatsRHS::Tmp1 + (colonne - Tmp1));
    if (colonne == NbActes)
        return FormatsRHS::NbActes;
    if (colonne == Actes)
        return FormatsRHS::Acte1;
    return FormatsRHS::NVFGrp; // Catalogue holds the format until the import finishes the row
}

using Coupes = std::array<Coupe, NbColonnes>;

Coupes coupes(Bloc bloc)
{
    const FormatsRHS::Disposition& d = FormatsRHS::disposition(formatDe(bloc));
    Coupes c;
    // IdMvt is skipped: decouper leaves it empty and the finishing fills it.
    for (int col = 0; col < NbColonnes; ++col) {
        if (col == IdMvt)
            continue;
        const FormatsRHS::Champ champ = champDe(col);
        const FormatsRHS::Definition* def = nullptr;
        int decalage = 0;
        // The header's definitions are searched first, with no break, so the last definition of
        // the field wins. A field found only in the layout is shifted past the header.
        for (const FormatsRHS::Definition& e : FormatsRHS::entete())
            if (e.champ == champ)
                def = &e;
        if (!def) {
            def = d.definition(champ);
            decalage = FormatsRHS::kLongueurEntete;
        }
        if (!def) {
            // Diagnoses beyond the fifth and the reserved zone, which the shorter layouts lack.
            c[col].defaut = QString(col == ZoneReservee ? 3 : 8, QLatin1Char(' '));
            c[col].largeur = 0;
            continue;
        }
        // Positions count from 1. A field at position 5 of the layout starts at index
        // kLongueurEntete + 4; a header field at position 5 starts at index 4.
        c[col].debut = decalage + def->position - 1;
        // The acts run to the end of the line, since their count varies; juger and couper shorten
        // them afterwards.
        c[col].largeur = col == Actes ? -1 : def->largeur;
    }
    return c;
}

// Built at first use: the layout tables of FormatsRHS are themselves built when the program starts.
const Coupes& coupesDe(Bloc bloc)
{
    // The table is indexed by the block's value, so Bloc's values must be 0, 1 and 2 in this
    // order.
    static const Coupes c[] = {coupes(Bloc::M11), coupes(Bloc::M12M13), coupes(Bloc::M14MB4)};
    return c[static_cast<int>(bloc)];
}

// The one empty text shared by IdMvt and by fields past the end of a line.
const QString kVide = QStringLiteral("");
const QString kM11 = QStringLiteral("M11");
const QString kM12 = QStringLiteral("M12");
const QString kM13 = QStringLiteral("M13");
const QString kM14 = QStringLiteral("M14");
const QString kMB4 = QStringLiteral("MB4");

bool est(QStringView format, const QString& code)
{
    // Format codes compare without regard to case, so "m14" matches M14.
    return format.compare(code, Qt::CaseInsensitive) == 0;
}

} // namespace

Bloc blocDe(FormatsRHS::Format format)
{
    // M02 and M03 lines share the M12/M13 block; M04, and any other value, falls to M14/MB4.
    switch (format) {
    case FormatsRHS::Format::M01:
        return Bloc::M11;
    case FormatsRHS::Format::M02:
    case FormatsRHS::Format::M03:
        return Bloc::M12M13;
    case FormatsRHS::Format::M04:
        break;
    }
    return Bloc::M14MB4;
}

QString nom(int colonne)
{
    // Example: Diag1 + 5 is named "Diag6".
    if (colonne < Diag1)
        return QLatin1String(kCommuns[colonne]);
    if (colonne < ZoneReservee)
        return QStringLiteral("Diag%1").arg(colonne - Diag1 + 1);
    switch (colonne) {
    case ZoneReservee:
        return QStringLiteral("ZoneReservee");
    case Dependance:
        return QStringLiteral("Dependance");
    case FauteuilR:
        return QStringLiteral("FauteuilR");
    case NbActes:
        return QStringLiteral("NbActes");
    case Actes:
        return QStringLiteral("Actes");
    case IdMvt:
        return QStringLiteral("IdMvt");
    case Catalogue:
        return QStringLiteral("Catalogue");
    default:
        break;
    }
    // The remaining columns, the times, take their names from kTemps.
    return QLatin1String(kTemps[colonne - Tmp1]);
}

QString creation(const QString& table)
{
    QStringList defs;
    // Every column is TEXT, so the table holds the cut texts as they stand. One more INTEGER
    // column, named by kNumLigne, is added, and the table name goes through Base::identifiant.
    for (int c = 0; c < NbColonnes; ++c)
        // The movement key is looked up as the stored keys are, without regard to case.
        defs << nom(c) + (c == IdMvt ? QStringLiteral(" TEXT COLLATE NOCASE") : QStringLiteral(" TEXT"));
    defs << QLatin1String(kNumLigne) + QStringLiteral(" INTEGER");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(Base::identifiant(table), defs.join(QStringLiteral(", ")));
}

QStringView format(const QString& ligne)
{
    // The format code sits at positions 10 to 12 of the line, as juger's messages give them; a
    // shorter line gives a shorter or empty view.
    return QStringView(ligne).mid(9, 3);
}

QStringView anneeSemaine(const QString& ligne)
{
    // The week's year: four characters from index 88, compared as text with "2007" and "2002".
    return QStringView(ligne).mid(88, 4);
}

QStringView partieMouvement(const QString& ligne)
{
    // The same place in every layout: the common part.
    static const qsizetype debut = [] {
        const FormatsRHS::Disposition& d = FormatsRHS::disposition(FormatsRHS::Format::M04);
        return qsizetype(FormatsRHS::kLongueurEntete + d.definition(FormatsRHS::DateEnt)->position - 1);
    }();
    static const qsizetype largeur = [] {
        const FormatsRHS::Disposition& d = FormatsRHS::disposition(FormatsRHS::Format::M04);
        const FormatsRHS::Definition* fin = d.definition(FormatsRHS::Destination);
        return qsizetype(FormatsRHS::kLongueurEntete + fin->position - 1 + fin->largeur) - debut;
    }();
    return QStringView(ligne).mid(debut, largeur);
}

bool compte(Bloc bloc, const QString& ligne)
{
    // compte sorts a line by its format code alone, for the report's counts; prend decides which
    // block cuts the line.
    const QStringView f = format(ligne);
    switch (bloc) {
    case Bloc::M11:
        return est(f, kM11);
    case Bloc::M12M13:
        return est(f, kM12) || est(f, kM13);
    case Bloc::M14MB4:
        break;
    }
    return est(f, kM14) || est(f, kMB4);
}

bool prend(Bloc bloc, const QString& ligne)
{
    const QStringView f = format(ligne);
    switch (bloc) {
    case Bloc::M11:
        return est(f, kM11);
    // Every format other than M11, M14 and MB4 falls into this block, unknown ones included, so
    // juger can refuse them with a reason.
    case Bloc::M12M13:
        return !est(f, kM11) && !est(f, kM14) && !est(f, kMB4);
    case Bloc::M14MB4:
        break;
    }
    // An MB4 line is taken only for a 2007 week. Other MB4 lines are counted but not taken, and
    // motifNonPrise names them.
    return est(f, kM14) || (est(f, kMB4) && anneeSemaine(ligne) == QLatin1String("2007"));
}

Rangee decouper(const QString& ligne, Bloc bloc)
{
    // The row's views point into ligne, which must outlive the row.
    const Coupes& c = coupesDe(bloc);
    const QStringView texte(ligne);
    const qsizetype longueur = texte.size();
    Rangee r;
    for (int col = 0; col < NbColonnes; ++col) {
        // Example: on a line of 100 characters, a field at index 95 with width 10 keeps its last 5
        // characters, and one at index 100 or more is empty.
        const Coupe& k = c[col];
        if (col == IdMvt)
            r[col] = kVide;
        else if (k.largeur == 0)
            r[col] = k.defaut;
        // A field past the end of a short line keeps what the line holds of it, maybe nothing.
        else if (k.debut >= longueur)
            r[col] = kVide;
        else
            r[col] = texte.mid(k.debut, k.largeur < 0 ? -1 : std::min<qsizetype>(k.largeur, longueur - k.debut));
    }
    return r;
}

namespace {

using TexteDecimal::queDesChiffres;

// A number as a right-aligned field holds it: digits, blanks around them allowed.
bool nombre(QStringView t)
{
    // Blanks around the digits are allowed, so "  12" passes; queDesChiffres judges what remains.
    return queDesChiffres(t.trimmed());
}

QString cite(QStringView t)
{
    return QStringLiteral("« ") + t.toString() + QStringLiteral(" »");
}

// The line with its two format codes in capitals, as the door compares formats without regard to case.
QString enCapitales(const QString& ligne)
{
    QString l = ligne;
    // Only the two three-character zones at indices 9 and 21 change, within the line's length;
    // minuscules tells when the copy is needed at all.
    for (const qsizetype debut : {9, 21})
        for (qsizetype i = debut; i < std::min<qsizetype>(debut + 3, l.size()); ++i)
            l[i] = l[i].toUpper();
    return l;
}

bool minuscules(const QString& ligne)
{
    for (const qsizetype debut : {9, 21})
        for (qsizetype i = debut; i < std::min<qsizetype>(debut + 3, ligne.size()); ++i)
            if (ligne[i].isLower())
                return true;
    return false;
}

} // namespace

QString juger(const QString& ligne, Rangee& r)
{
    // The checks run in order and the first one that fails gives the reason; an empty result
    // accepts the row.
    if (QStringView(ligne).trimmed().isEmpty())
        return QStringLiteral("ligne vide.");
    // Until the row is finished, its Catalogue column holds the line's format code.
    const QStringView f = r[Catalogue];
    const bool groupe = est(f, kM11) || est(f, kM12) || est(f, kM13) || est(f, kM14) || est(f, kMB4);
    // A code beginning with "M0" is a format not yet grouped; any other code is unknown.
    if (!groupe)
        return f.startsWith(QLatin1String("M0"), Qt::CaseInsensitive)
                   ? QStringLiteral("ligne non groupée (format %1 en positions 10 à 12).").arg(cite(f))
                   : QStringLiteral("format %1 inconnu en positions 10 à 12.").arg(cite(f));
    // What the layout reader takes, the export writes back: the length, the act count, no control character.
    QString erreur;
    const std::optional<FormatsRHS::LigneLue> lue =
        FormatsRHS::lire(minuscules(ligne) ? enCapitales(ligne) : ligne, &erreur);
    if (!lue)
        return erreur;
    const QStringView code = r[CodeP].trimmed();
    if (code.isEmpty())
        return QStringLiteral("code de finalité (CodeP) absent.");
    if (queDesChiffres(code))
        return QStringLiteral("code de finalité (CodeP) %1 fait de chiffres seuls.").arg(cite(code));
    const QStringView jours = r[Jours];
    // Example: "1101100" passes, while "110110" or "11011a0" is refused.
    if (jours.size() != 7 || std::any_of(jours.begin(), jours.end(), [](QChar c) { return c != u'0' && c != u'1'; }))
        return QStringLiteral("jours de présence %1 : sept chiffres 0 ou 1 attendus.").arg(cite(jours));
    if (!Semaines::existe(r[NumSem]))
        return QStringLiteral("semaine %1 inexistante : semaines 01 à 52, ou 53 les années qui en ont 53.")
            .arg(cite(r[NumSem]));
    if (!nombre(r[IdSejour]))
        return QStringLiteral("numéro de séjour %1 : un nombre attendu.").arg(cite(r[IdSejour]));
    // TypeActiv is tested untrimmed, unlike the number fields that nombre tests.
    if (!queDesChiffres(r[TypeActiv]))
        return QStringLiteral("type d'activité %1 : un chiffre attendu.").arg(cite(r[TypeActiv]));
    // The dependence field must be exactly six characters, all digits.
    if (r[Dependance].size() != 6 || !queDesChiffres(r[Dependance]))
        return QStringLiteral("dépendance %1 : six chiffres attendus.").arg(cite(r[Dependance]));
    if (!queDesChiffres(r[FauteuilR]))
        return QStringLiteral("fauteuil roulant %1 : un chiffre attendu.").arg(cite(r[FauteuilR]));
    for (int i = 0; i < 12; ++i)
        if (!nombre(r[Tmp1 + i]))
            return QStringLiteral("temps %1 %2 : un nombre de minutes attendu.").arg(nom(Tmp1 + i), cite(r[Tmp1 + i]));
    // A blank return code stands for no grouping result; otherwise both are written as numbers.
    if (!r[CodeRet].trimmed().isEmpty()) {
        // When the return code is blank, the group is not checked either.
        if (!nombre(r[CodeRet]))
            return QStringLiteral("code retour du groupage %1 : un nombre attendu.").arg(cite(r[CodeRet]));
        if (!r[Ghj].trimmed().isEmpty() && !nombre(r[Ghj]))
            return QStringLiteral("groupe (GHJ) %1 : un nombre attendu.").arg(cite(r[Ghj]));
    }
    // A CdAM week before 2002 goes out in the six-character codes of M01/M11.
    if ((est(f, kM11) || est(f, kM12)) && anneeSemaine(ligne) < QLatin1String("2002")) {
        // The year compares as text, so "2001" is checked and "2002" is not. Trailing blanks are
        // dropped before measuring, so "A0012  " counts five characters.
        for (const int c :
             {int(CodeP), int(CodeM), int(CodeE), int(Diag1), Diag1 + 1, Diag1 + 2, Diag1 + 3, Diag1 + 4}) {
            QStringView v = r[c];
            while (!v.isEmpty() && v.back() == u' ')
                v.chop(1);
            if (v.size() > 6)
                return QStringLiteral("code %1 %2 : six caractères au plus pour une semaine d'avant 2002.")
                    .arg(nom(c), cite(v));
        }
    }
    // The acts are cut to the count the reader found times one act's width in that layout: three
    // acts of width w keep 3w characters.
    r[Actes] = r[Actes].first(std::min<qsizetype>(
        r[Actes].size(), qsizetype(lue->nbActes()) * FormatsRHS::disposition(lue->format()).largeurActe));
    return {};
}

QString jugerTypeSemaine(const Rangee& r)
{
    const QStringView type = r[TypeActiv];
    // Only a single digit from 1 to 8 passes.
    if (type.size() != 1 || type[0] < u'1' || type[0] > u'8')
        return QStringLiteral("type d'activité %1 inconnu : les types vont de 1 à 8.").arg(cite(type));
    // The year is characters 3 to 6 of NumSem, compared as text. Type "6" is refused for week
    // "152005" and passes for "152007".
    if (type[0] >= u'5' && r[NumSem].mid(2, 4) < QLatin1String("2007"))
        return QStringLiteral("type d'activité %1 pour une semaine de %2 : n'existe pas avant 2007.")
            .arg(cite(type), r[NumSem].mid(2, 4));
    return {};
}

QString jugerTypeActivite(const Rangee& r)
{
    if (QString motif = jugerTypeSemaine(r); !motif.isEmpty())
        return motif;
    // A type that passes the week's test is then checked against the entry date by TypeEtSemaines.
    return TypeEtSemaines::motifEntree(r[TypeActiv], r[DateEnt]);
}

QString motifNonPrise(const QString& ligne)
{
    if (est(format(ligne), kMB4))
        return QStringLiteral("format MB4 pour une semaine de %1 : seules les semaines de 2007 sont prises.")
            .arg(anneeSemaine(ligne));
    // Other lines not taken are cut as M12/M13 and judged, to give the first reason that applies.
    // A line that passes every check still gets a general reason.
    Rangee r = decouper(ligne, Bloc::M12M13);
    const QString motif = juger(ligne, r);
    return motif.isEmpty() ? QStringLiteral("ligne non prise.") : motif;
}

std::pair<QStringView, QStringView> sejourEtSemaine(const QString& ligne)
{
    // A grouped line carries the header first, so both offsets move past it: the stay is 7
    // characters at offset 12 and the week 6 characters at offset 74.
    const qsizetype tete = FormatsRHS::estGroupee(ligne) ? FormatsRHS::kLongueurEntete : 0;
    const QStringView l(ligne);
    return {l.mid(tete + 12, 7), l.mid(tete + 74, 6)};
}

QString ligneRejet(const Rangee& r, Bloc bloc)
{
    // Only M11 rows have their patient and stay trimmed in the rejected line; other blocks keep
    // them as cut.
    const bool nettoyer = bloc == Bloc::M11;
    const QStringView patient = nettoyer ? r[IdPatient].trimmed() : r[IdPatient];
    const QStringView sejour = nettoyer ? r[IdSejour].trimmed() : r[IdSejour];
    return QStringLiteral("Prb >> IPP:") + patient.toString() + QStringLiteral(", n°SSR:") + sejour.toString() +
           QStringLiteral(", NumSem:") + r[NumSem].toString();
}

QString enteteBloc(Bloc bloc)
{
    // The heading in the report that comes before a block's count.
    switch (bloc) {
    case Bloc::M11:
        return QStringLiteral("Nbr_RHS_Type(M11)=");
    case Bloc::M12M13:
        return QStringLiteral("Nbr_RHS_Type(M12/M13)=");
    case Bloc::M14MB4:
        break;
    }
    return QStringLiteral("Nbr_RHS_Type(M14/MB4)=");
}

} // namespace LignesImport
