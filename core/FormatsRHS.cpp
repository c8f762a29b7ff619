#include "FormatsRHS.h"

#include "Erreur.h"

#include <algorithm>

namespace FormatsRHS {

namespace {

constexpr Alignement G = Alignement::Gauche;
constexpr Alignement D = Alignement::Droite;

// The part common to every format.
const Definition kCommun[] = {
    {Finess, 1, 9, G},      {NVF, 10, 3, G},         {IdSejour, 13, 7, D},  {TypeActiv, 20, 1, G},
    {Identifiant, 21, 20, G}, {DateN, 41, 8, G},     {Sexe, 49, 1, G},      {CodeGeo, 50, 5, G},
    {DateEnt, 55, 8, G},    {ModeEnt, 63, 1, G},     {Provenance, 64, 1, G}, {DateSor, 65, 8, G},
    {ModeSor, 73, 1, G},    {Destination, 74, 1, G}, {NumSem, 75, 6, G},    {Jours, 81, 7, G},
    {Um, 88, 4, G},         {DateC, 92, 8, G},
};

// position / width of one item / number of items; no items: the format has no such field.
struct Emplacement
{
    int position;
    int largeur;
    int nombre;
};

struct Bloc
{
    Champ premier;
    Alignement alignement;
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

Disposition construire(Format f)
{
    const int n = static_cast<int>(f);
    Disposition d{f, QString::fromLatin1(kCodes[n]), QString::fromLatin1(kCodesGroupes[n]), 0, 0, 0, {}, {}};
    d.champs.assign(std::begin(kCommun), std::end(kCommun));
    for (const Bloc& b : kParFormat) {
        const Emplacement& e = b.parFormat[n];
        for (int i = 0; i < e.nombre; ++i)
            d.champs.push_back({static_cast<Champ>(b.premier + i), e.position + i * e.largeur, e.largeur, b.alignement});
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

const Disposition kDispositions[] = {construire(Format::M01), construire(Format::M02), construire(Format::M03),
                                     construire(Format::M04)};

const std::vector<Definition> kEntete = {
    {VClassif, 1, 2, G}, {Cmc, 3, 2, G}, {Ghj, 5, 3, G}, {CodeRet, 8, 2, G}, {NVFGrp, 10, 3, G},
};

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
    if (texte.size() != 2 || !texte[0].isDigit() || !texte[1].isDigit())
        return -1;
    const int n = (texte[0].unicode() - '0') * 10 + (texte[1].unicode() - '0');
    return n <= kMaxActes ? n : -1;
}

void placer(QChar* ligne, const Definition& def, QStringView valeur)
{
    const qsizetype n = valeur.size();
    if (n > def.largeur)
        refuser(QStringLiteral("le champ %1 tient en %2 caractères, « %3 » n'y tient pas.")
                    .arg(nomChamp(def.champ))
                    .arg(def.largeur)
                    .arg(valeur));
    QChar* cible = ligne + def.position - 1 + (def.alignement == Alignement::Droite ? def.largeur - n : 0);
    std::copy_n(valeur.data(), n, cible);
}

bool controle(QChar c)
{
    return c.unicode() < 0x20;
}

// A control character (a line break above all) would split the line in the file. The whole line is
// scanned at once; the field is looked for only to name it.
void refuserControles(QStringView ligne, const std::vector<Definition>& champs, int decalage)
{
    bool trouve = false;
    for (QChar c : ligne)
        trouve |= controle(c);
    if (!trouve)
        return;
    for (const Definition& def : champs)
        for (QChar c : ligne.mid(decalage + def.position - 1, def.largeur))
            if (controle(c))
                refuser(QStringLiteral("le champ %1 contient un caractère de contrôle.").arg(nomChamp(def.champ)));
}

void remplir(QChar* ligne, const Disposition& d, const Valeurs& v, int nbActes)
{
    for (const Definition& def : d.champs) {
        if (def.champ == NVF)
            placer(ligne, def, d.code);
        else if (!estActe(def.champ) || def.champ - Acte1 < nbActes)
            placer(ligne, def, v[def.champ]);
    }
}

int nbActesAEcrire(const Valeurs& v)
{
    const int n = lireNbActes(v[NbActes]);
    if (n < 0)
        refuser(QStringLiteral("le nombre d'actes « %1 » n'est pas un nombre de 00 à %2.").arg(v[NbActes]).arg(kMaxActes));
    for (int i = n; i < kMaxActes; ++i)
        if (!v[Acte1 + i].isEmpty())
            refuser(QStringLiteral("%1 est au-delà du nombre d'actes (%2).").arg(nomChamp(Champ(Acte1 + i))).arg(n));
    return n;
}

} // namespace

int Disposition::longueurSansActes() const
{
    return champs[static_cast<std::size_t>(rangs[Acte1])].position - 1;
}

const Definition* Disposition::definition(Champ c) const
{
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
    static const char* const kNoms[] = {"Finess",  "NVF",        "IdSejour", "TypeActiv", "Identifiant", "DateN",
                                        "Sexe",    "CodeGeo",    "DateEnt",  "ModeEnt",   "Provenance",  "DateSor",
                                        "ModeSor", "Destination", "NumSem",  "Jours",     "Um",          "DateC",
                                        "CodeP",   "CodeM",      "CodeE"};
    if (c >= Diag1 && c < ZoneReservee)
        return QStringLiteral("Diag%1").arg(c - Diag1 + 1);
    if (c >= Tmp1 && c < NbActes)
        return QStringLiteral("Tmp%1").arg(c - Tmp1 + 1);
    if (estActe(c))
        return QStringLiteral("Acte%1").arg(c - Acte1 + 1);
    switch (c) {
    case ZoneReservee: return QStringLiteral("ZoneReservee");
    case Dependance: return QStringLiteral("Dependance");
    case FauteuilR: return QStringLiteral("FauteuilR");
    case NbActes: return QStringLiteral("NbActes");
    case VClassif: return QStringLiteral("VClassif");
    case Cmc: return QStringLiteral("Cmc");
    case Ghj: return QStringLiteral("Ghj");
    case CodeRet: return QStringLiteral("CodeRet");
    case NVFGrp: return QStringLiteral("NVFGrp");
    default: break;
    }
    if (c >= 0 && c < Diag1)
        return QString::fromLatin1(kNoms[c]);
    return QString();
}

std::optional<Format> formatDeCode(QStringView code)
{
    for (int i = 0; i < 4; ++i)
        if (code == QLatin1String(kCodes[i]))
            return static_cast<Format>(i);
    if (code == u"MA4")
        return Format::M04;
    return std::nullopt;
}

Format formatConstruction(int annee, int catalogue)
{
    if (annee < 2002)
        return Format::M01;
    if (annee < 2007)
        return catalogue == 0 ? Format::M02 : Format::M03;
    return Format::M04;
}

Format formatExport(int annee, int catalogue)
{
    if (annee < 2002)
        return Format::M01;
    if (catalogue == 0)
        return Format::M02;
    return annee < 2007 ? Format::M03 : Format::M04;
}

namespace {

// The first occurrence of the two characters is at the index: they stand there and nowhere before. Only
// the head of the line is scanned.
bool premiereA(QStringView ligne, QStringView motif, qsizetype indice)
{
    return ligne.mid(indice, 2) == motif && ligne.left(indice + 1).indexOf(motif) < 0;
}

} // namespace

bool estGroupee(QStringView ligne, Paires paires)
{
    const bool m1 = premiereA(ligne, u"M1", 9);
    const bool mb = premiereA(ligne, u"MB", 9);
    const bool m0 = premiereA(ligne, u"M0", 21);
    const bool ma = premiereA(ligne, u"MA", 21);
    if (paires == Paires::Assorties)
        return (m1 && m0) || (mb && ma);
    return (m1 || mb) && (m0 || ma);
}

QString ecrire(Format f, const Valeurs& v)
{
    const Disposition& d = disposition(f);
    const int n = nbActesAEcrire(v);
    QString ligne(d.longueur(n), QLatin1Char(' '));
    remplir(ligne.data(), d, v, n);
    refuserControles(ligne, d.champs, 0);
    return ligne;
}

QString ecrireGroupee(Format f, const Valeurs& v)
{
    const Disposition& d = disposition(f);
    const int n = nbActesAEcrire(v);
    QString ligne(kLongueurEntete + d.longueur(n), QLatin1Char(' '));
    QChar* debut = ligne.data();
    for (const Definition& def : kEntete)
        placer(debut, def, def.champ == NVFGrp ? QStringView(d.codeGroupe) : QStringView(v[def.champ]));
    remplir(debut + kLongueurEntete, d, v, n);
    refuserControles(ligne, kEntete, 0);
    refuserControles(ligne, d.champs, kLongueurEntete);
    return ligne;
}

QStringView LigneLue::champ(Champ c) const
{
    const Definition* def = nullptr;
    int decalage = 0;
    if (c >= VClassif && c < NbChamps) {
        if (!m_groupee)
            return {};
        def = &kEntete[static_cast<std::size_t>(c - VClassif)];
    } else {
        def = m_disposition->definition(c);
        if (!def || (estActe(c) && c - Acte1 >= m_nbActes))
            return {};
        decalage = m_groupee ? kLongueurEntete : 0;
    }
    // lire() checked that the line holds every field of its layout.
    return QStringView(m_texte.constData() + decalage + def->position - 1, def->largeur);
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
    l.m_groupee = estGroupee(ligne);
    const int decalage = l.m_groupee ? kLongueurEntete : 0;
    const QStringView interieur = QStringView(ligne).mid(decalage);
    const std::optional<Format> f = formatDeCode(interieur.mid(9, 3));
    if (!f)
        return echec(QStringLiteral("Format de ligne inconnu : « %1 ».").arg(interieur.mid(9, 3)));
    if (l.m_groupee) {
        const QStringView groupe = QStringView(ligne).mid(9, 3);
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
    const int n = lireNbActes(interieur.mid(d.longueurSansActes() - 2, 2));
    if (n < 0)
        return echec(QStringLiteral("Nombre d'actes illisible : « %1 ».").arg(interieur.mid(d.longueurSansActes() - 2, 2)));
    const int longueur = d.longueur(n);
    if (interieur.size() < longueur)
        return echec(QStringLiteral("Ligne trop courte : %1 caractères, %2 attendus pour %3 acte(s).")
                         .arg(ligne.size())
                         .arg(decalage + longueur)
                         .arg(n));
    for (QChar c : interieur.mid(longueur))
        if (c != QLatin1Char(' '))
            return echec(QStringLiteral("Ligne trop longue : %1 caractères, %2 attendus pour %3 acte(s).")
                             .arg(ligne.size())
                             .arg(decalage + longueur)
                             .arg(n));
    l.m_texte = ligne;
    l.m_format = *f;
    l.m_disposition = &d;
    l.m_nbActes = n;
    return l;
}

} // namespace FormatsRHS
