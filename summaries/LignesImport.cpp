#include "LignesImport.h"

#include "Base.h"
#include "FormatsRHS.h"

#include <algorithm>

namespace LignesImport {

namespace {

const char* const kTemps[] = {"TmpMeca", "TmpSenso", "TmpNeuro",   "TmpCardio", "TmpNutri",  "TmpUro",
                              "TmpRein", "TmpAdap",  "TmpCollect", "TmpBilan",  "TmpPhysio", "TmpBalneo"};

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
    for (int col = 0; col < NbColonnes; ++col) {
        if (col == IdMvt)
            continue;
        const FormatsRHS::Champ champ = champDe(col);
        const FormatsRHS::Definition* def = nullptr;
        int decalage = 0;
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
        c[col].debut = decalage + def->position - 1;
        c[col].largeur = col == Actes ? -1 : def->largeur;
    }
    return c;
}

// Built at first use: the layout tables of FormatsRHS are themselves built when the program starts.
const Coupes& coupesDe(Bloc bloc)
{
    static const Coupes c[] = {coupes(Bloc::M11), coupes(Bloc::M12M13), coupes(Bloc::M14MB4)};
    return c[static_cast<int>(bloc)];
}

const QString kVide = QStringLiteral("");
const QString kM11 = QStringLiteral("M11");
const QString kM12 = QStringLiteral("M12");
const QString kM13 = QStringLiteral("M13");
const QString kM14 = QStringLiteral("M14");
const QString kMB4 = QStringLiteral("MB4");

bool est(QStringView format, const QString& code)
{
    return format.compare(code, Qt::CaseInsensitive) == 0;
}

bool chiffresSeuls(QStringView texte)
{
    const QStringView t = texte.trimmed();
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

QString nom(int colonne)
{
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
    return QLatin1String(kTemps[colonne - Tmp1]);
}

QString creation(const QString& table)
{
    QStringList defs;
    for (int c = 0; c < NbColonnes; ++c)
        // The movement key is looked up as the stored keys are, without regard to case.
        defs << nom(c) + (c == IdMvt ? QStringLiteral(" TEXT COLLATE NOCASE") : QStringLiteral(" TEXT"));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(Base::identifiant(table), defs.join(QStringLiteral(", ")));
}

QStringView format(const QString& ligne)
{
    return QStringView(ligne).mid(9, 3);
}

QStringView anneeSemaine(const QString& ligne)
{
    return QStringView(ligne).mid(88, 4);
}

bool compte(Bloc bloc, const QString& ligne)
{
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
    case Bloc::M12M13:
        return !est(f, kM11) && !est(f, kM14) && !est(f, kMB4);
    case Bloc::M14MB4:
        break;
    }
    return est(f, kM14) || (est(f, kMB4) && anneeSemaine(ligne) == QLatin1String("2007"));
}

Rangee decouper(const QString& ligne, Bloc bloc)
{
    const Coupes& c = coupesDe(bloc);
    const QStringView texte(ligne);
    const qsizetype longueur = texte.size();
    Rangee r;
    for (int col = 0; col < NbColonnes; ++col) {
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

bool rejetee(const Rangee& r)
{
    const QStringView f = r[Catalogue];
    const bool groupe = est(f, kM11) || est(f, kM12) || est(f, kM13) || est(f, kM14) || est(f, kMB4);
    return chiffresSeuls(r[CodeP]) || r[CodeP].trimmed().isEmpty() || r[Jours].trimmed().size() != 7 ||
           r[NbActes].trimmed().isEmpty() || f.startsWith(QLatin1String("M0"), Qt::CaseInsensitive) || !groupe;
}

QString ligneRejet(const Rangee& r, Bloc bloc)
{
    const bool nettoyer = bloc == Bloc::M11;
    const QStringView patient = nettoyer ? r[IdPatient].trimmed() : r[IdPatient];
    const QStringView sejour = nettoyer ? r[IdSejour].trimmed() : r[IdSejour];
    return QStringLiteral("Prb >> IPP:") + patient.toString() + QStringLiteral(", n°SSR:") + sejour.toString() +
           QStringLiteral(", NumSem:") + r[NumSem].toString();
}

QString enteteBloc(Bloc bloc)
{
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
