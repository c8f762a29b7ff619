/*
 * Lays out, writes and reads the fixed-width RHS lines from two tables: the fields common to every
 * format and a per-format block of repeated fields. construire turns them into one Disposition per
 * format, and the static tables kDispositions, kBlancs and kPlaces are built once from it. ecrire
 * and ecrireGroupee check the act count, copy a blank line of the exact length, place each value,
 * then scan for control characters. lire finds the format code at its fixed place, checks the
 * length against NbActes and keeps the text, which LigneLue then reads field by field through
 * kPlaces.
 */
#include "FormatsRHS.h"

#include "Erreur.h"

#include <algorithm>

namespace FormatsRHS {

namespace {

constexpr Alignement G = Alignement::Gauche;
constexpr Alignement D = Alignement::Droite;

// The part common to every format.
const Definition kCommun[] = {
    {Finess, 1, 9, G},        {NVF, 10, 3, G},         {IdSejour, 13, 7, D},   {TypeActiv, 20, 1, G},
    {Identifiant, 21, 20, G}, {DateN, 41, 8, G},       {Sexe, 49, 1, G},       {CodeGeo, 50, 5, G},
    {DateEnt, 55, 8, G},      {ModeEnt, 63, 1, G},     {Provenance, 64, 1, G}, {DateSor, 65, 8, G},
    {ModeSor, 73, 1, G},      {Destination, 74, 1, G}, {NumSem, 75, 6, G},     {Jours, 81, 7, G},
    {Um, 88, 4, G},           {DateC, 92, 8, G},
};

// position / width of one item / number of items; no items: the format has no such field.
struct Emplacement
{
    // Counts from 1, like Definition::position.
    int position;
    int largeur;
    int nombre;
};

struct Bloc
{
    Champ premier;
    Alignement alignement;
    // Indexed by static_cast<int>(Format), so the order must follow the enum.
    Emplacement parFormat[4]; // M01, M02, M03, M04
};

// The part that depends on the format, in line order.
const Bloc kParFormat[] = {
    {CodeP, G, {{100, 6, 1}, {100, 8, 1}, {100, 8, 1}, {100, 8, 1}}},
    {CodeM, G, {{106, 6, 1}, {108, 8, 1}, {108, 8, 1}, {108, 8, 1}}},
    {CodeE, G, {{112, 6, 1}, {116, 8, 1}, {116, 8, 1}, {116, 8, 1}}},
    {Diag1, G, {{118, 6, 5}, {124, 8, 5}, {124, 8, 5}, {124, 8, 20}}},
    {ZoneReservee, G, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {284, 3, 1}}},
    {Dependance, G, {{148, 6, 1}, {164, 6, 1}, {164, 6, 1}, {287, 6, 1}}},
    {FauteuilR, G, {{154, 1, 1}, {170, 1, 1}, {170, 1, 1}, {293, 1, 1}}},
    {Tmp1, D, {{155, 4, 12}, {171, 4, 12}, {171, 4, 12}, {294, 4, 12}}},
    {NbActes, D, {{203, 2, 1}, {219, 2, 1}, {219, 2, 1}, {342, 2, 1}}},
    {Acte1, G, {{205, 4, kMaxActes}, {221, 4, kMaxActes}, {221, 8, kMaxActes}, {344, 8, kMaxActes}}},
};

const char* const kCodes[] = {"M01", "M02", "M03", "M04"};
const char* const kCodesGroupes[] = {"M11", "M12", "M13", "M14"};

// Fields are appended in line order, the common part first and then each block. Because the act
// block comes last, rangs[Acte1] + i is the i-th act slot. A block whose nombre is 0 adds nothing,
// so rangs keeps -1 for it. For example, M02 gets Diag3 at 124 + 2 × 8 = 140.
Disposition construire(Format f)
{
    const int n = static_cast<int>(f);
    Disposition d{f, QString::fromLatin1(kCodes[n]), QString::fromLatin1(kCodesGroupes[n]), 0, 0, 0, {}, {}};
    d.champs.assign(std::begin(kCommun), std::end(kCommun));
    for (const Bloc& b : kParFormat) {
        const Emplacement& e = b.parFormat[n];
        for (int i = 0; i < e.nombre; ++i)
            d.champs.push_back(
                {static_cast<Champ>(b.premier + i), e.position + i * e.largeur, e.largeur, b.alignement});
        // Each Disposition summary width is taken from the first field of its block.
        if (b.premier == CodeP)
            d.largeurCode = e.largeur;
        else if (b.premier == Diag1)
            d.nbDiag = e.nombre;
        else if (b.premier == Acte1)
            d.largeurActe = e.largeur;
    }
    d.rangs.fill(-1);
    for (std::size_t i = 0; i < d.champs.size(); ++i)
        d.rangs[d.champs[i].champ] = static_cast<int>(i);
    return d;
}

// Built before kBlancs and kPlaces, which are defined after it in this file and read it during
// their own initialisation.
const Disposition kDispositions[] = {construire(Format::M01), construire(Format::M02), construire(Format::M03),
                                     construire(Format::M04)};

const std::vector<Definition> kEntete = {
    {VClassif, 1, 2, G}, {Cmc, 3, 2, G}, {Ghj, 5, 3, G}, {CodeRet, 8, 2, G}, {NVFGrp, 10, 3, G},
};

// A new line starts as a copy of these blanks, long enough for the longest grouped line.
const QString kBlancs(kLongueurEntete + kDispositions[static_cast<int>(Format::M04)].longueur(kMaxActes),
                      QLatin1Char(' '));

// Copies the first longueur blanks. The caller passes a length no larger than kBlancs, which is at
// most 435.
QString ligneBlanche(int longueur)
{
    return QString(kBlancs.constData(), longueur);
}

// Where a field stands in a line that was read, counted from 0, the head of a grouped line included;
// width 0 for a field the line does not hold. One table per format, ungrouped and grouped, so reading a
// field is one look-up.
struct Place
{
    int debut = 0;
    int largeur = 0;
};
using Places = std::array<Place, NbChamps>;

// Turns 1-based positions into 0-based starts. A grouped line shifts its body by the 12 characters
// of the head. A field absent from the layout keeps width 0, which champ() reads as "not held".
Places places(Format f, bool groupee)
{
    Places p;
    const int decalage = groupee ? kLongueurEntete : 0;
    for (const Definition& def : kDispositions[static_cast<int>(f)].champs)
        p[def.champ] = {decalage + def.position - 1, def.largeur};
    if (groupee)
        for (const Definition& def : kEntete)
            p[def.champ] = {def.position - 1, def.largeur};
    return p;
}

const Places kPlaces[4][2] = {
    {places(Format::M01, false), places(Format::M01, true)},
    {places(Format::M02, false), places(Format::M02, true)},
    {places(Format::M03, false), places(Format::M03, true)},
    {places(Format::M04, false), places(Format::M04, true)},
};

// The ten act slots are consecutive enum values, so a range test is enough.
bool estActe(Champ c)
{
    return c >= Acte1 && c < Acte1 + kMaxActes;
}

[[noreturn]] void refuser(const QString& texte)
{
    throw Erreur(QStringLiteral("Ligne RHS impossible : ") + texte);
}

// "00" to "10", else -1.
int lireNbActes(QStringView texte)
{
    // Requires exactly two digits: "07" gives 7, while "11", " 7" and "7" give -1.
    if (texte.size() != 2 || !texte[0].isDigit() || !texte[1].isDigit())
        return -1;
    const int n = (texte[0].unicode() - '0') * 10 + (texte[1].unicode() - '0');
    return n <= kMaxActes ? n : -1;
}

// Out of line, so that placing a field stays a few instructions.
[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void refuserLargeur(const Definition& def, QStringView valeur)
{
    refuser(QStringLiteral("le champ %1 tient en %2 caractères, « %3 » n'y tient pas.")
                .arg(nomChamp(def.champ))
                .arg(def.largeur)
                .arg(valeur));
}

// The line was already filled with blanks, so a shorter value keeps its padding. Right alignment
// shifts the value by the unused width: IdSejour "42" (width 7 at 13) lands at index 12 + 5 = 17.
// A value longer than the field throws instead of overflowing into the next one.
inline void placer(QChar* ligne, const Definition& def, QStringView valeur)
{
    const qsizetype n = valeur.size();
    if (n > def.largeur)
        refuserLargeur(def, valeur);
    QChar* cible = ligne + def.position - 1 + (def.alignement == Alignement::Droite ? def.largeur - n : 0);
    std::copy_n(valeur.data(), n, cible);
}

// True when the text holds a control character (a line break above all), which would split the line in
// the file. By blocks of 16 characters, which the compiler turns into a few vector instructions.
bool contientControle(QStringView texte)
{
    const char16_t* p = texte.utf16();
    const qsizetype n = texte.size();
    // Every character is ORed in without branching, so the loop never exits early; the exact place
    // is found only when refusing.
    char16_t trouve = 0;
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16)
        for (qsizetype k = 0; k < 16; ++k)
            trouve |= p[i + k] < 0x20 ? 0xFFFF : 0;
    for (; i < n; ++i)
        trouve |= p[i] < 0x20 ? 0xFFFF : 0;
    return trouve != 0;
}

// Called once a control character was met: names the first field that holds one.
void refuserControles(QStringView ligne, const std::vector<Definition>& champs, int decalage)
{
    // Throws at the first field holding one, so the message names that field. The offset lets the
    // same code check the body of a grouped line.
    for (const Definition& def : champs)
        for (QChar c : ligne.mid(decalage + def.position - 1, def.largeur))
            if (c.unicode() < 0x20)
                refuser(QStringLiteral("le champ %1 contient un caractère de contrôle.").arg(nomChamp(def.champ)));
}

// Places every field the line holds: the act slots come last, so the first nbActes of them are written.
void remplir(QChar* ligne, const Disposition& d, const Valeurs& v, int nbActes)
{
    // All non-act fields come before Acte1, so this bound covers them plus exactly nbActes act
    // slots. NVF is written from the format's own code, whatever the values hold.
    const std::size_t fin = static_cast<std::size_t>(d.rangs[Acte1] + nbActes);
    for (std::size_t i = 0; i < fin; ++i) {
        const Definition& def = d.champs[i];
        placer(ligne, def, def.champ == NVF ? QStringView(d.code) : QStringView(v[def.champ]));
    }
}

int nbActesAEcrire(const Valeurs& v)
{
    const int n = lireNbActes(v[NbActes]);
    if (n < 0)
        refuser(
            QStringLiteral("le nombre d'actes « %1 » n'est pas un nombre de 00 à %2.").arg(v[NbActes]).arg(kMaxActes));
    // Refuses a filled slot past the count, for instance Acte3 when NbActes is "02". That value
    // would otherwise be dropped without a word.
    for (int i = n; i < kMaxActes; ++i)
        if (!v[Acte1 + i].isEmpty())
            refuser(QStringLiteral("%1 est au-delà du nombre d'actes (%2).").arg(nomChamp(Champ(Acte1 + i))).arg(n));
    return n;
}

} // namespace

// Every layout holds the ten act slots, so rangs[Acte1] is never -1 here. M01 gives 205 − 1 = 204
// characters before its first act.
int Disposition::longueurSansActes() const
{
    return champs[static_cast<std::size_t>(rangs[Acte1])].position - 1;
}

const Definition* Disposition::definition(Champ c) const
{
    // Bounds-checked, so a value outside the enum gives null rather than reading past rangs.
    if (c < 0 || c >= NbChamps || rangs[c] < 0)
        return nullptr;
    return &champs[static_cast<std::size_t>(rangs[c])];
}

const Disposition& disposition(Format f)
{
    return kDispositions[static_cast<int>(f)];
}

const std::vector<Definition>& entete()
{
    return kEntete;
}

QString nomChamp(Champ c)
{
    // Holds the single fields Finess to CodeE, in enum order, indexed by the field itself.
    static const char* const kNoms[] = {"Finess",  "NVF",         "IdSejour", "TypeActiv", "Identifiant", "DateN",
                                        "Sexe",    "CodeGeo",     "DateEnt",  "ModeEnt",   "Provenance",  "DateSor",
                                        "ModeSor", "Destination", "NumSem",   "Jours",     "Um",          "DateC",
                                        "CodeP",   "CodeM",       "CodeE"};
    // The repeated fields are named by their rank from 1, so Diag1 + 2 gives "Diag3".
    if (c >= Diag1 && c < ZoneReservee)
        return QStringLiteral("Diag%1").arg(c - Diag1 + 1);
    if (c >= Tmp1 && c < NbActes)
        return QStringLiteral("Tmp%1").arg(c - Tmp1 + 1);
    if (estActe(c))
        return QStringLiteral("Acte%1").arg(c - Acte1 + 1);
    switch (c) {
    case ZoneReservee:
        return QStringLiteral("ZoneReservee");
    case Dependance:
        return QStringLiteral("Dependance");
    case FauteuilR:
        return QStringLiteral("FauteuilR");
    case NbActes:
        return QStringLiteral("NbActes");
    case VClassif:
        return QStringLiteral("VClassif");
    case Cmc:
        return QStringLiteral("Cmc");
    case Ghj:
        return QStringLiteral("Ghj");
    case CodeRet:
        return QStringLiteral("CodeRet");
    case NVFGrp:
        return QStringLiteral("NVFGrp");
    default:
        break;
    }
    if (c >= 0 && c < Diag1)
        return QString::fromLatin1(kNoms[c]);
    return QString();
}

std::optional<Format> formatDeCode(QStringView code)
{
    // "M01" to "M04" and "MA4", tested by character: every line read goes through here.
    if (code.size() != 3 || code[0] != u'M')
        return std::nullopt;
    const char16_t serie = code[1].unicode();
    const char16_t numero = code[2].unicode();
    // numero − '1' maps '1'..'4' onto the enum values 0..3.
    if (serie == u'0' && numero >= u'1' && numero <= u'4')
        return static_cast<Format>(numero - u'1');
    if (serie == u'A' && numero == u'4')
        return Format::M04;
    return std::nullopt;
}

Format formatConstruction(int annee, int catalogue)
{
    // For example, 2005 gives M02 with catalogue 0 and M03 with any other catalogue.
    if (annee < 2002)
        return Format::M01;
    if (annee < 2007)
        return catalogue == 0 ? Format::M02 : Format::M03;
    return Format::M04;
}

Format formatExport(int annee, int catalogue)
{
    // A CCAM summary before 2002 needs the eight-character codes of M03: M01 would cut its acts.
    if (catalogue == 0)
        return annee < 2002 ? Format::M01 : Format::M02;
    return annee < 2007 ? Format::M03 : Format::M04;
}

namespace {

// The common part is the same in every format.
const Definition& commune(Champ c)
{
    // Uses the M01 layout only because the common part is identical in all four. Every common
    // field is present, so the pointer is never null.
    return *kDispositions[0].definition(c);
}

// The movement part of a line: DateEnt to Destination, one run of characters.
int debutPartieMouvement()
{
    // Gives 55, and the width works out as 74 + 1 − 55 = 20.
    return commune(DateEnt).position;
}
int largeurPartieMouvement()
{
    return commune(Destination).position + commune(Destination).largeur - debutPartieMouvement();
}

} // namespace

bool porteMouvement(QStringView typeActiv)
{
    return typeActiv == u"1" || typeActiv == u"5";
}

QString cleMouvement(QStringView idSejour, QStringView um, QStringView partieMouvement)
{
    const Definition& s = commune(IdSejour);
    const Definition& u = commune(Um);
    const int largeurPartie = largeurPartieMouvement();
    // Checked as a whole so that the message speaks of the movement part, rather than naming
    // DateEnt as placer would.
    if (partieMouvement.size() > largeurPartie)
        refuser(QStringLiteral("les champs du mouvement tiennent en %1 caractères, « %2 » n'y tient pas.")
                    .arg(largeurPartie)
                    .arg(partieMouvement));
    // Gives 7 + 4 + 20 = 31 characters: IdSejour at 1, Um at 8 and the movement part at 12.
    QString cle(s.largeur + u.largeur + largeurPartie, QLatin1Char(' '));
    placer(cle.data(), {IdSejour, 1, s.largeur, s.alignement}, idSejour);
    placer(cle.data(), {Um, 1 + s.largeur, u.largeur, u.alignement}, um);
    placer(cle.data(), {DateEnt, 1 + s.largeur + u.largeur, largeurPartie, Alignement::Gauche}, partieMouvement);
    return cle;
}

QString cleMouvement(const Valeurs& valeurs)
{
    // Starts as 20 blanks, which is the key's value for activity types other than "1" and "5".
    QString partie(largeurPartieMouvement(), QLatin1Char(' '));
    if (porteMouvement(valeurs[TypeActiv]))
        for (int c = DateEnt; c <= Destination; ++c) {
            const Definition& def = commune(static_cast<Champ>(c));
            // Positions are made relative to 55: DateEnt goes to 1, ModeEnt to 9 and Destination
            // to 20.
            placer(partie.data(), {def.champ, def.position - debutPartieMouvement() + 1, def.largeur, def.alignement},
                   valeurs[c]);
        }
    return cleMouvement(valeurs[IdSejour], valeurs[Um], partie);
}

namespace {

// The two characters stand at the index. A code is read at its place, never searched for: a field before it
// (a Finess "1M0456789") may hold the same letters.
bool codeEn(QStringView ligne, char16_t a, char16_t b, qsizetype indice)
{
    return ligne.size() >= indice + 2 && ligne[indice] == a && ligne[indice + 1] == b;
}

} // namespace

bool estGroupee(QStringView ligne, Paires paires)
{
    // Index 9 is the grouped code in the head (positions 10 to 12); index 21 = 12 + 9 is the inner
    // NVF of the body.
    const auto m1 = [&] { return codeEn(ligne, u'M', u'1', 9); };
    const auto mb = [&] { return codeEn(ligne, u'M', u'B', 9); };
    const auto m0 = [&] { return codeEn(ligne, u'M', u'0', 21); };
    const auto ma = [&] { return codeEn(ligne, u'M', u'A', 21); };
    if (paires == Paires::Assorties)
        return (m1() && m0()) || (mb() && ma());
    // Toutes also accepts the crossed pairs M1 with MA and MB with M0.
    return (m1() || mb()) && (m0() || ma());
}

QString ecrire(Format f, const Valeurs& v)
{
    const Disposition& d = disposition(f);
    // The act count is checked before anything is allocated, because it sets the line length.
    const int n = nbActesAEcrire(v);
    QString ligne = ligneBlanche(d.longueur(n));
    remplir(ligne.data(), d, v, n);
    // The scan covers the finished line once; refuserControles is reached only when a control
    // character is present.
    if (contientControle(ligne))
        refuserControles(ligne, d.champs, 0);
    return ligne;
}

QString ecrireGroupee(Format f, const Valeurs& v)
{
    const Disposition& d = disposition(f);
    const int n = nbActesAEcrire(v);
    QString ligne = ligneBlanche(kLongueurEntete + d.longueur(n));
    QChar* debut = ligne.data();
    for (const Definition& def : kEntete)
        placer(debut, def, def.champ == NVFGrp ? QStringView(d.codeGroupe) : QStringView(v[def.champ]));
    remplir(debut + kLongueurEntete, d, v, n);
    if (contientControle(ligne)) {
        refuserControles(ligne, kEntete, 0);
        refuserControles(ligne, d.champs, kLongueurEntete);
    }
    return ligne;
}

QStringView LigneLue::champ(Champ c) const
{
    // Act slots past the line's count read as empty even though the table holds a place for them.
    if (c < 0 || c >= NbChamps || (estActe(c) && c - Acte1 >= m_nbActes))
        return {};
    const Place& p = kPlaces[static_cast<int>(m_format)][m_groupee ? 1 : 0][c];
    if (p.largeur == 0)
        return {};
    // lire() checked that the line holds every field of its layout.
    return QStringView(m_texte.constData() + p.debut, p.largeur);
}

Valeurs LigneLue::valeurs() const
{
    Valeurs v;
    for (int c = 0; c < NbChamps; ++c)
        v[c] = champ(static_cast<Champ>(c)).toString();
    return v;
}

std::optional<LigneLue> lire(const QString& ligne, QString* erreur)
{
    auto echec = [&](const QString& texte) -> std::optional<LigneLue> {
        if (erreur)
            *erreur = texte;
        return std::nullopt;
    };
    LigneLue l;
    // Uses the default Paires::Toutes, so all four pairs of codes are taken as grouped.
    l.m_groupee = estGroupee(ligne);
    const int decalage = l.m_groupee ? kLongueurEntete : 0;
    const QStringView interieur = QStringView(ligne).mid(decalage);
    // The inner code is at 10 to 12 of the body. Within interieur it is found at index 9, and a
    // grouped line was already shifted by its 12-character head.
    const std::optional<Format> f = formatDeCode(interieur.mid(9, 3));
    if (!f)
        return echec(QStringLiteral("Format de ligne inconnu : « %1 ».").arg(interieur.mid(9, 3)));
    if (l.m_groupee) {
        const QStringView groupe = QStringView(ligne).mid(9, 3);
        // Only the last characters are compared: M14 goes with M04 and MB4 with MA4, while M12
        // with M04 is refused.
        if (groupe.size() != 3 || groupe[2] != interieur[11])
            return echec(QStringLiteral("Le format groupé « %1 » ne correspond pas au format « %2 ».")
                             .arg(groupe)
                             .arg(interieur.mid(9, 3)));
    }
    const Disposition& d = disposition(*f);
    if (interieur.size() < d.longueurSansActes())
        return echec(QStringLiteral("Ligne trop courte : %1 caractères, %2 au moins attendus.")
                         .arg(ligne.size())
                         .arg(decalage + d.longueurSansActes()));
    // NbActes is the two characters just before the first act in every layout: for M01 that is 203
    // + 2 = 205.
    const int n = lireNbActes(interieur.mid(d.longueurSansActes() - 2, 2));
    if (n < 0)
        return echec(
            QStringLiteral("Nombre d'actes illisible : « %1 ».").arg(interieur.mid(d.longueurSansActes() - 2, 2)));
    const int longueur = d.longueur(n);
    if (interieur.size() < longueur)
        return echec(QStringLiteral("Ligne trop courte : %1 caractères, %2 attendus pour %3 acte(s).")
                         .arg(ligne.size())
                         .arg(decalage + longueur)
                         .arg(n));
    // Characters past the last act may only be spaces, so trailing blanks are accepted.
    for (QChar c : interieur.mid(longueur))
        if (c != QLatin1Char(' '))
            return echec(QStringLiteral("Ligne trop longue : %1 caractères, %2 attendus pour %3 acte(s).")
                             .arg(ligne.size())
                             .arg(decalage + longueur)
                             .arg(n));
    // The writer refuses control characters: a line holding one could not be written back as it was read.
    const QStringView utile = QStringView(ligne).left(decalage + longueur);
    if (contientControle(utile)) {
        qsizetype i = 0;
        while (utile[i].unicode() >= 0x20)
            ++i;
        return echec(QStringLiteral("Caractère de contrôle en position %1.").arg(i + 1));
    }
    // The members are filled only once every check has passed, so a failure never yields a partly
    // set LigneLue.
    l.m_texte = ligne;
    l.m_format = *f;
    l.m_nbActes = n;
    return l;
}

} // namespace FormatsRHS
