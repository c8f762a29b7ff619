// The cutting of the grouped lines a summary import takes in. Any text is cut by every block without failing,
// each column a piece of the line or blanks; at most one block takes a line, none only an MB4 line of a year
// other than 2007, whatever the case of its format; a grouped line the RHS reader accepts is cut by the block
// of its layout into the very fields the reader reads; a row let through holds a grouped format and seven days.
#include "Ansi.h"
#include "Cible.h"
#include "FormatsRHS.h"
#include "LignesImport.h"

#include <QHash>

namespace {

using LignesImport::Bloc;
using LignesImport::Rangee;

constexpr Bloc kBlocs[] = {Bloc::M11, Bloc::M12M13, Bloc::M14MB4};

bool blancs(QStringView t)
{
    for (const QChar c : t) {
        if (c != u' ')
            return false;
    }
    return true;
}

bool dans(QStringView morceau, const QString& ligne)
{
    return morceau.isEmpty() ||
           (morceau.data() >= ligne.constData() && morceau.data() + morceau.size() <= ligne.constData() + ligne.size());
}

// The field of the RHS layouts a column is cut from, found by its name where both name it alike.
std::optional<FormatsRHS::Champ> champ(int colonne)
{
    using namespace LignesImport;
    if (colonne >= Tmp1 && colonne < NbActes)
        return static_cast<FormatsRHS::Champ>(FormatsRHS::Tmp1 + (colonne - Tmp1));
    switch (colonne) {
    case IdPatient:
        return FormatsRHS::Identifiant;
    case Actes:
        return FormatsRHS::Acte1;
    case Catalogue:
        return FormatsRHS::NVFGrp;
    case IdMvt:
        return std::nullopt;
    default:
        break;
    }
    static const QHash<QString, FormatsRHS::Champ> parNom = [] {
        QHash<QString, FormatsRHS::Champ> h;
        for (int c = 0; c < FormatsRHS::NbChamps; ++c)
            h.insert(FormatsRHS::nomChamp(static_cast<FormatsRHS::Champ>(c)), static_cast<FormatsRHS::Champ>(c));
        return h;
    }();
    const auto it = parNom.constFind(LignesImport::nom(colonne));
    EXIGER(it != parNom.cend());
    return *it;
}

Bloc blocDe(FormatsRHS::Format f)
{
    switch (f) {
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

// The line with its grouped format in capitals, or in small letters.
QString casse(QString ligne, bool capitales)
{
    for (qsizetype i = 9; i < std::min<qsizetype>(12, ligne.size()); ++i)
        ligne[i] = capitales ? ligne[i].toUpper() : ligne[i].toLower();
    return ligne;
}

void verifierBlocs(const QString& ligne)
{
    int prise = 0;
    for (const Bloc b : kBlocs) {
        prise += LignesImport::prend(b, ligne) ? 1 : 0;
        for (const bool capitales : {true, false}) {
            const QString autre = casse(ligne, capitales);
            EXIGER(LignesImport::prend(b, autre) == LignesImport::prend(b, ligne));
            EXIGER(LignesImport::compte(b, autre) == LignesImport::compte(b, ligne));
        }
    }
    EXIGER(LignesImport::compte(Bloc::M11, ligne) == LignesImport::prend(Bloc::M11, ligne));
    EXIGER(!LignesImport::compte(Bloc::M12M13, ligne) || LignesImport::prend(Bloc::M12M13, ligne));
    const bool mb4Autre = LignesImport::format(ligne).compare(QLatin1String("MB4"), Qt::CaseInsensitive) == 0 &&
                          LignesImport::anneeSemaine(ligne) != QLatin1String("2007");
    EXIGER(prise == (mb4Autre ? 0 : 1));
}

void verifierRangee(const QString& ligne, Bloc bloc, const Rangee& r)
{
    using namespace LignesImport;
    for (int c = 0; c < NbColonnes; ++c)
        EXIGER(dans(r[c], ligne) || blancs(r[c]));
    EXIGER(r[IdMvt].isEmpty());
    EXIGER(r[Catalogue] == format(ligne));
    const QString rejet = ligneRejet(r, bloc);
    EXIGER(rejet.startsWith(QLatin1String("Prb >> IPP:")) && rejet.endsWith(r[NumSem]));
    if (!rejetee(r)) {
        bool groupe = false;
        for (const char* code : {"M11", "M12", "M13", "M14", "MB4"})
            groupe = groupe || r[Catalogue].compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
        EXIGER(groupe);
        EXIGER(r[Jours].trimmed().size() == 7);
        EXIGER(!r[CodeP].trimmed().isEmpty() && !r[NbActes].trimmed().isEmpty());
    }
}

// The cut of a line the reader accepts, with the layout of its own format.
void verifierLue(const FormatsRHS::LigneLue& lue, const Rangee& r)
{
    const FormatsRHS::Disposition& d = FormatsRHS::disposition(lue.format());
    for (int c = 0; c < LignesImport::NbColonnes; ++c) {
        const std::optional<FormatsRHS::Champ> ch = champ(c);
        if (!ch)
            continue;
        const bool entete = *ch >= FormatsRHS::VClassif;
        const FormatsRHS::Definition* def = entete ? nullptr : d.definition(*ch);
        if (!entete && !def) {
            EXIGER(blancs(r[c]) && !r[c].isEmpty());
            continue;
        }
        if (c == LignesImport::Actes)
            EXIGER(r[c] == QStringView(lue.texte()).mid(FormatsRHS::kLongueurEntete + def->position - 1));
        else
            EXIGER(r[c] == lue.champ(*ch));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const QString ligne = Ansi::decoder(Cible::octets(donnees, taille));
    verifierBlocs(ligne);
    for (const Bloc b : kBlocs)
        verifierRangee(ligne, b, LignesImport::decouper(ligne, b));
    const std::optional<FormatsRHS::LigneLue> lue = FormatsRHS::lire(ligne);
    if (lue && lue->groupee())
        verifierLue(*lue, LignesImport::decouper(ligne, blocDe(lue->format())));
    return 0;
}
