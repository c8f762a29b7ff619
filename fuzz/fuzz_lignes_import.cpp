// The cutting of the grouped lines a summary import takes in. Any text is cut by every block without failing,
// each column a piece of the line or blanks; at most one block takes a line, none only an MB4 line of a year
// other than 2007, whatever the case of its format; a grouped line the RHS reader accepts is cut by the block
// of its layout into the very fields the reader reads; a row let through holds a grouped format and seven days,
// and the export writes it back to a line the door takes again.
#include "Ansi.h"
#include "Cible.h"
#include "Erreur.h"
#include "ExportRHS.h"
#include "FormatsRHS.h"
#include "LignesImport.h"

#include <QHash>

#include <cstdio>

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

// What the door stores of a row it takes, the export writes back to a line the door takes again: the row stored as
// the door stores it (numbers as numbers, its act catalogue from its format, no act as one blank), read as the
// export reads it, with the line's own stay, patient and movement.
void verifierExport(const QString& ligne, const Rangee& r)
{
    using namespace LignesImport;
    const auto texte = [&r](int c) { return QVariant(r[c].toString()); };
    const auto nombre = [&r](int c) { return r[c].trimmed().toLongLong(); };
    const QString format = r[Catalogue].toString().toUpper();
    const int annee = r[NumSem].mid(2).toInt();
    const int catalogue = format == QLatin1String("M11") || format == QLatin1String("M12") ? 0
                          : format == QLatin1String("M13") && annee < 2003                 ? 1
                                                                                           : 2;
    ExportRHS::Rangee e = {catalogue,       texte(Finess),      QString(),        QString(),         QString(),
                           texte(IdSejour), texte(TypeActiv),   texte(IdPatient), texte(DateN),      texte(Sexe),
                           texte(CodeGeo),  texte(DateEnt),     texte(ModeEnt),   texte(Provenance), texte(DateSor),
                           texte(ModeSor),  texte(Destination), texte(Um),        texte(NumSem),     texte(Jours),
                           texte(Cmc),      texte(Ghj),         texte(CodeRet),   texte(DateC),      texte(CodeP),
                           texte(CodeM),    texte(CodeE)};
    for (int i = 0; i < 21; ++i)
        e.push_back(texte(Diag1 + i));
    e.push_back(nombre(Dependance));
    e.push_back(nombre(FauteuilR));
    for (int i = 0; i < 12; ++i)
        e.push_back(QString::number(nombre(Tmp1 + i)));
    e.push_back(QString::number(nombre(NbActes)));
    e.push_back(r[Actes].trimmed().isEmpty() ? QStringLiteral(" ") : r[Actes].toString());
    for (const bool groupee : {true, false}) {
        QString ecrite;
        try {
            const ExportRHS::Ligne l = ExportRHS::FormaterTable1(e, ExportRHS::kTous, groupee);
            ecrite = FormatsRHS::ecrireGroupee(l.format, l.valeurs);
        } catch (const Erreur& err) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(ligne), qPrintable(err.description()));
            EXIGER(!"the export cannot write what the door takes");
        }
        Rangee relue = decouper(ecrite, blocDe(FormatsRHS::lire(ecrite)->format()));
        EXIGER(juger(ecrite, relue).isEmpty());
    }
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
    // Judged by the block that takes the line, as the door judges it.
    Rangee jugee = r;
    if (prend(bloc, ligne) && juger(ligne, jugee).isEmpty()) {
        bool groupe = false;
        for (const char* code : {"M11", "M12", "M13", "M14", "MB4"})
            groupe = groupe || r[Catalogue].compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
        EXIGER(groupe);
        EXIGER(r[Jours].size() == 7 && !r[Jours].contains(u' '));
        EXIGER(!r[CodeP].trimmed().isEmpty() && !r[NbActes].trimmed().isEmpty());
        EXIGER(jugee[Actes].size() <= r[Actes].size() && r[Actes].startsWith(jugee[Actes]));
        // The movement's fields that a key holds are the row's own, each at its place.
        QString champs;
        for (int c = DateEnt; c <= Destination; ++c)
            champs += r[c];
        EXIGER(partieMouvement(ligne) == champs);
        verifierExport(ligne, jugee);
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
        verifierLue(*lue, LignesImport::decouper(ligne, LignesImport::blocDe(lue->format())));
    return 0;
}
