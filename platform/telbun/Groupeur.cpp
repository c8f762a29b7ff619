/*
 * Checks and groups a file of fixed-format stay lines against reference tables read from a folder.
 * Tables loads the error labels, the categories with their groups, the diagnostic prefixes, and
 * the year range and classification version, and throws Erreur for any table that is missing,
 * short or inconsistent. constatsDe reads each line once into findings of a single gravity: a
 * format fault, else blocking faults, else warnings. teteDe turns those findings into listing
 * lines and counters, and for a line that is not refused it builds the head (version, category,
 * group, code, format code) that goes before it. executer takes its paths from Quorl.ini, streams
 * the input into .grp and .err files, and writes the counters back to Quorl.ini last.
 */
#include "Groupeur.h"

#include "Ansi.h"
#include "ChampsSepares.h"
#include "Erreur.h"
#include "FichierRemplace.h"
#include "FormatsRHS.h"
#include "Groupage.h"
#include "Ini.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Telbun {

namespace {

using namespace FormatsRHS;

// Return codes this program reports; each must be in the catalogue's ERREURS_KZ. Texts of the program's own
// storage: a finding takes its code without a copy.
const QString kSansErreur = QStringLiteral("00");
const QString kFormat = QStringLiteral("01");
const QString kSemaine = QStringLiteral("02");
const QString kDependance = QStringLiteral("05");
const QString kAucunJour = QStringLiteral("06");
const QString kFinalite = QStringLiteral("08");
const QString kInterne = QStringLiteral("09");
const QString kManifestation = QStringLiteral("10");
const QString kFauteuil = QStringLiteral("11");
const QString kSexe = QStringLiteral("12");
const QString kNaissance = QStringLiteral("13");
const QString kAucunTemps = QStringLiteral("14");
const QString kEtiologie = QStringLiteral("15");
// The constructor of Tables throws unless every code listed here is in erreurs_kz.txt, so labels
// of this program's findings are never empty.
const QString* const kCodes[] = {&kSansErreur, &kFormat,     &kSemaine,       &kDependance, &kAucunJour,
                                 &kFinalite,   &kInterne,    &kManifestation, &kFauteuil,   &kSexe,
                                 &kNaissance,  &kAucunTemps, &kEtiologie};

// Reads dossier/nom as UTF-8 records and throws Erreur when the file cannot be opened or when any
// record has fewer than colonnes fields, quoting that record joined by ';'; extra fields are kept.
std::vector<QStringList> lireTable(const QString& dossier, const char* nom, int colonnes)
{
    const QString fichier = QLatin1String(nom);
    QFile f(dossier + QLatin1Char('/') + fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("table %1 absente").arg(fichier));
    auto lignes = ChampsSepares::lireEnregistrements(QString::fromUtf8(f.readAll()), fichier);
    for (const QStringList& l : lignes)
        if (l.size() < colonnes)
            throw Erreur(QStringLiteral("table %1 : ligne « %2 » incomplète").arg(fichier, l.join(QLatin1Char(';'))));
    return lignes;
}

// True only for a non-empty run of ASCII 0 to 9, tested per UTF-16 code unit, so digits of other
// scripts fail.
bool chiffres(QStringView v)
{
    const char16_t* p = v.utf16();
    for (qsizetype i = 0; i < v.size(); ++i)
        if (p[i] < u'0' || p[i] > u'9')
            return false;
    return !v.isEmpty();
}

// "1" or "2", as a sex or a wheelchair.
bool unOuDeux(QStringView v)
{
    return v.size() == 1 && (v[0] == u'1' || v[0] == u'2');
}

// Nothing but white space (a no-break space included), as trimmed() would leave nothing.
bool blanc(QStringView v)
{
    // An empty view counts as blank, since all_of over nothing is true.
    return std::all_of(v.begin(), v.end(), [](QChar c) { return c.isSpace(); });
}

// A number right-aligned in its field: spaces, then at least one digit.
bool nombreADroite(QStringView v)
{
    // "  12" passes; "12 " fails on its trailing space, and "   " trims to nothing, which chiffres
    // refuses.
    return chiffres(v.trimmed()) && !v.endsWith(u' ');
}

QString formatAttendu(Champ c, QStringView v, const char* attendu)
{
    return QStringLiteral("champ %1 « %2 » : %3").arg(nomChamp(c), v, QLatin1String(attendu));
}

// The first field that does not hold what its place requires, as the listing shows it; "" when none.
QString champMalForme(const LigneLue& l)
{
    // Each rule checks nombre consecutive fields starting at champ, so Tmp1 covers the Champ
    // values Tmp1 to Tmp1 + 11, which must follow one another. Rules run in table order, and the
    // first failing field is the one reported.
    struct Regle
    {
        Champ champ;
        int nombre;
        enum { Chiffres, NombreADroite, DateOuBlanc, Presence } genre;
    };
    static const Regle kRegles[] = {
        {IdSejour, 1, Regle::NombreADroite}, {DateN, 1, Regle::Chiffres},      {Sexe, 1, Regle::Chiffres},
        {DateEnt, 1, Regle::DateOuBlanc},    {DateSor, 1, Regle::DateOuBlanc}, {NumSem, 1, Regle::Chiffres},
        {Jours, 1, Regle::Presence},         {DateC, 1, Regle::DateOuBlanc},   {Dependance, 1, Regle::Chiffres},
        {FauteuilR, 1, Regle::Chiffres},     {Tmp1, 12, Regle::NombreADroite},
    };
    for (const Regle& r : kRegles) {
        for (int i = 0; i < r.nombre; ++i) {
            const Champ c = static_cast<Champ>(r.champ + i);
            const QStringView v = l.champ(c);
            switch (r.genre) {
            case Regle::Chiffres:
                if (!chiffres(v))
                    return formatAttendu(c, v, "chiffres attendus");
                break;
            case Regle::NombreADroite:
                if (!nombreADroite(v))
                    return formatAttendu(c, v, "nombre cadré à droite attendu");
                break;
            // All digits or all blanks, with an empty field counting as blank.
            case Regle::DateOuBlanc:
                if (!chiffres(v) && !blanc(v))
                    return formatAttendu(c, v, "date de huit chiffres ou blancs attendus");
                break;
            // Every day is 0 or 1; whether at least one day is present is checked among the
            // blocking faults.
            case Regle::Presence:
                if (!std::all_of(v.begin(), v.end(), [](QChar j) { return j == u'0' || j == u'1'; }))
                    return formatAttendu(c, v, "0 ou 1 attendu pour chaque jour");
                break;
            }
        }
    }
    return {};
}

// "ddmmyyyy" naming a day of the calendar; read by hand, as a date parser set up for each line would cost more
// than the rest of the checks.
bool dateValide(QStringView v)
{
    // Day, month and year sit at 0-1, 2-3 and 4-7. "31021950" gives QDate(1950, 2, 31), which is
    // invalid, and "00000000" gives month 0, also invalid.
    if (v.size() != 8 || !chiffres(v))
        return false;
    const auto nombre = [&](int debut, int n) {
        int x = 0;
        for (int i = debut; i < debut + n; ++i)
            x = x * 10 + (v[i].unicode() - u'0');
        return x;
    };
    return QDate(nombre(4, 4), nombre(2, 2), nombre(0, 2)).isValid();
}

// Collects every blocking fault in a fixed order, each carrying the field's value where the code
// alone says too little. The head and the counters take the first finding, so a blank purpose
// outranks a bad sex on the same line. Dependance passes with each character from 1 to 4, and an
// empty field passes too.
std::vector<Constat> bloquants(const LigneLue& l)
{
    std::vector<Constat> v;
    const auto constat = [&](const QString& code, const QString& detail = {}) {
        v.push_back({Gravite::Bloquante, code, detail});
    };
    if (blanc(l.champ(CodeP)))
        constat(kFinalite);
    if (blanc(l.champ(CodeM)))
        constat(kManifestation);
    if (!l.champ(Jours).contains(u'1'))
        constat(kAucunJour);
    const QStringView dep = l.champ(Dependance);
    if (!std::all_of(dep.begin(), dep.end(), [](QChar c) { return c >= u'1' && c <= u'4'; }))
        constat(kDependance, dep.toString());
    if (!unOuDeux(l.champ(FauteuilR)))
        constat(kFauteuil, l.champ(FauteuilR).toString());
    if (!unOuDeux(l.champ(Sexe)))
        constat(kSexe, l.champ(Sexe).toString());
    if (!dateValide(l.champ(DateN)))
        constat(kNaissance, l.champ(DateN).toString());
    return v;
}

// Called only for lines without a blocking fault.
std::vector<Constat> nonBloquants(const LigneLue& l, const Tables& t)
{
    std::vector<Constat> v;
    // The week and the times passed the format checks: digits, the times right-aligned after blanks.
    const QStringView semaine = l.champ(NumSem);
    // Characters 2 to 5 of the week are its year. A week "122023" gives 2023; if fonction.txt
    // spans 2020 to 2022, the detail reads "semaine 122023 hors des années 2020 à 2022 de la
    // fonction".
    const int annee = semaine.mid(2, 4).toInt();
    if (annee < t.anneeDebut() || annee > t.anneeFin())
        v.push_back(
            {Gravite::NonBloquante, kSemaine, QStringLiteral("semaine ") + semaine.toString() + t.horsAnnees()});
    if (blanc(l.champ(CodeE)))
        v.push_back({Gravite::NonBloquante, kEtiologie, {}});
    bool temps = false;
    // Stops at the first time field holding a digit from 1 to 9; fields of zeros and blanks alone
    // count as no time.
    for (int i = 0; i < 12 && !temps; ++i) {
        const QStringView tmp = l.champ(static_cast<Champ>(Tmp1 + i));
        temps = std::any_of(tmp.begin(), tmp.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    }
    if (!temps)
        v.push_back({Gravite::NonBloquante, kAucunTemps, {}});
    return v;
}

QString texteGravite(Gravite g)
{
    switch (g) {
    case Gravite::Format:
        return QStringLiteral("erreur de format");
    case Gravite::Bloquante:
        return QStringLiteral("erreur bloquante");
    case Gravite::NonBloquante:
        break;
    }
    return QStringLiteral("avertissement");
}

} // namespace

// Loads every table at once, so a missing or inconsistent one stops the run before any line is
// read.
Tables::Tables(const QString& dossier)
{
    // A later row with the same code replaces an earlier one.
    for (const QStringList& l : lireTable(dossier, "erreurs_kz.txt", 2))
        m_erreurs[l[0].trimmed()] = l[1].trimmed();
    std::map<QString, bool> categories;
    for (const QStringList& l : lireTable(dossier, "cmc.txt", 2))
        categories[l[0].trimmed()] = true;
    // Each group is filed under its first two characters, taken as its category, and each
    // category's groups are sorted so that groupe's ranks follow code order.
    for (const QStringList& l : lireTable(dossier, "ghj.txt", 2)) {
        const QString ghj = l[0].trimmed();
        m_groupes[ghj.left(2)].push_back(ghj);
    }
    for (auto& [cmc, groupes] : m_groupes)
        std::sort(groupes.begin(), groupes.end());
    bool attrapeTout = false;
    // Each row is prefix;category. Its category must be in cmc.txt and must have groups, so every
    // category that categorie returns has groups for groupe.
    for (const QStringList& l : lireTable(dossier, "categories.txt", 2)) {
        const QString cmc = l[1].trimmed();
        if (!categories.count(cmc) || !m_groupes.count(cmc))
            throw Erreur(QStringLiteral("table categories.txt : catégorie %1 sans groupe au catalogue").arg(cmc));
        m_prefixes.emplace_back(l[0].trimmed(), cmc);
        attrapeTout = attrapeTout || l[0].trimmed().isEmpty();
    }
    if (!attrapeTout)
        throw Erreur(QStringLiteral("table categories.txt : il manque la ligne de préfixe vide"));
    // Longest prefix first, with equal lengths kept in file order. The empty prefix ends up last,
    // so categorie picks the most specific match and falls back on it.
    std::stable_sort(m_prefixes.begin(), m_prefixes.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const QString* code : kCodes)
        if (!m_erreurs.count(*code))
            throw Erreur(QStringLiteral("table erreurs_kz.txt : code %1 absent").arg(*code));
    // fonction.txt must hold exactly one row: first year, last year, and a two-character
    // classification version that begins every head.
    const auto fonction = lireTable(dossier, "fonction.txt", 3);
    bool ok1 = false, ok2 = false;
    if (fonction.size() == 1) {
        m_anneeDebut = fonction[0][0].trimmed().toInt(&ok1);
        m_anneeFin = fonction[0][1].trimmed().toInt(&ok2);
        m_vclassif = fonction[0][2].trimmed();
    }
    if (!ok1 || !ok2 || m_vclassif.size() != 2)
        throw Erreur(QStringLiteral("table fonction.txt illisible"));
    // Built once here for the week warning's detail, rather than once for each line.
    m_horsAnnees = QStringLiteral(" hors des années %1 à %2 de la fonction").arg(m_anneeDebut).arg(m_anneeFin);
}

const QString& Tables::categorie(QStringView diagnostic) const
{
    for (const auto& [prefixe, cmc] : m_prefixes)
        if (diagnostic.startsWith(prefixe))
            return cmc;
    // Not reached: the table ends with the empty prefix.
    return m_prefixes.back().second;
}

// Spreads the summed dependance over the category's sorted groups. With 4 groups, a sum of 16
// gives (10 × 4) / 19 = 2, the third group; sums of 6 or less give the first group and 25 or more
// the last.
const QString& Tables::groupe(const QString& categorie, int dependance) const
{
    const std::vector<QString>& g = m_groupes.at(categorie);
    const int n = static_cast<int>(g.size());
    const int rang = std::clamp((dependance - 6) * n / 19, 0, n - 1);
    return g[static_cast<size_t>(rang)];
}

// An empty text for a code missing from erreurs_kz.txt.
QString Tables::libelle(const QString& code) const
{
    const auto i = m_erreurs.find(code);
    return i == m_erreurs.end() ? QString() : i->second;
}

namespace {

// The findings of a line, the line as read kept for its head: read once for both.
std::vector<Constat> constatsDe(const QString& ligne, const Tables& tables, std::optional<LigneLue>& l)
{
    // When lire refuses the line, it leaves its reason in erreur and the result is empty; that
    // reason becomes the only format finding. A line already grouped, an NVF value unlike its
    // layout's code, or a malformed field is a format fault too. Each result holds one gravity
    // only, so its front finding always carries the worst one.
    QString erreur;
    l = lire(ligne, &erreur);
    if (l && l->groupee())
        erreur = QStringLiteral("ligne déjà groupée");
    else if (l && l->champ(NVF) != disposition(l->format()).code)
        erreur = QStringLiteral("code de format « %1 » inconnu").arg(l->champ(NVF));
    else if (l)
        erreur = champMalForme(*l);
    if (!l || !erreur.isEmpty())
        return {{Gravite::Format, kFormat, erreur}};
    auto v = bloquants(*l);
    return v.empty() ? nonBloquants(*l, tables) : v;
}

QString enteteDe(const LigneLue& l, const std::vector<Constat>& constats, const Tables& tables)
{
    // The category comes from the longest matching prefix of the trimmed diagnostic, and the group
    // from the sum of the dependance digits, each from 1 to 4 once the blocking checks have
    // passed.
    const QString& cmc = tables.categorie(l.champ(CodeM).trimmed());
    int dependance = 0;
    for (QChar c : l.champ(Dependance))
        dependance += c.unicode() - u'0';
    // "00" for a clean line, otherwise a warning code such as "02", since refused lines never
    // reach this point.
    const QString code = constats.empty() ? kSansErreur : constats.front().code;
    QString tete;
    tete.reserve(kLongueurEntete);
    tete.append(tables.versionClassification())
        .append(cmc)
        .append(tables.groupe(cmc, dependance))
        .append(code)
        .append(disposition(l.format()).codeGroupe);
    return tete;
}

} // namespace

std::vector<Constat> verifier(const QString& ligne, const Tables& tables)
{
    std::optional<LigneLue> l;
    return constatsDe(ligne, tables, l);
}

QString entete(const QString& ligne, const std::vector<Constat>& constats, const Tables& tables)
{
    // Reads the line again and dereferences the result, so the line must be one that verifier
    // found free of format faults.
    return enteteDe(*lire(ligne), constats, tables);
}

namespace {

// Groups one line into the result but for its grouped line: the head of that line, when it has one.
std::optional<QString> teteDe(const QString& ligne, qint64 numero, const Tables& tables, Resultat& r)
{
    std::optional<LigneLue> l;
    const std::vector<Constat> constats = constatsDe(ligne, tables, l);
    // Every line counts as read; below, each line adds one to exactly one error counter, or to
    // none when it is clean. A line with several warnings counts once in nbErrNonBloq.
    ++r.compteurs.nbLus;
    for (const Constat& c : constats) {
        // "Ligne n : gravity code - label", then the detail in brackets.
        const QString gravite = texteGravite(c.gravite);
        const QString libelle = tables.libelle(c.code);
        QString texte;
        texte.reserve(32 + gravite.size() + libelle.size() + c.detail.size());
        // Gives, for example, "Ligne 7 : erreur bloquante 12 - <label> (3)" for a sex field
        // holding 3.
        texte.append(QLatin1String("Ligne "))
            .append(QString::number(numero))
            .append(QLatin1String(" : "))
            .append(gravite)
            .append(u' ')
            .append(c.code)
            .append(QLatin1String(" - "))
            .append(libelle);
        if (!c.detail.isEmpty())
            texte.append(QLatin1String(" (")).append(c.detail).append(u')');
        r.listing << texte;
    }
    const Gravite pire = constats.empty() ? Gravite::NonBloquante : constats.front().gravite;
    if (pire == Gravite::Format) {
        ++r.compteurs.nbErrForm;
        return std::nullopt;
    }
    if (pire == Gravite::Bloquante) {
        ++r.compteurs.nbErrBloq;
        return std::nullopt;
    }
    r.compteurs.nbErrNonBloq += constats.empty() ? 0 : 1;
    return enteteDe(*l, constats, tables);
}

} // namespace

void grouperLigne(const QString& ligne, qint64 numero, const Tables& tables, Resultat& r)
{
    // A grouped line is its head followed by the line's text; refused lines leave only their
    // listing lines.
    if (const std::optional<QString> tete = teteDe(ligne, numero, tables, r))
        r.groupees << *tete + ligne;
}

Resultat grouper(const QStringList& lignes, const Tables& tables)
{
    Resultat r;
    // Lines are numbered from 1 in the listing.
    for (qsizetype i = 0; i < lignes.size(); ++i)
        grouperLigne(lignes[i], i + 1, tables, r);
    return r;
}

namespace {

// An output written as the lines come, beside its file, renamed into place once whole.
class Sortie
{
public:
    // m_ok starts from whether the replacement file could be set up. The && chains skip every
    // write once one fails, so valider renames only a file that was written whole.
    explicit Sortie(const QString& chemin) : m_fichier(chemin) { m_ok = !m_fichier.enErreur(); }
    void ecrire(const QStringList& lignes)
    {
        for (const QString& l : lignes) {
            // Each line is encoded into the reused m_octets, then written with CR LF; an encoding
            // failure also stops the output.
            m_ok = m_ok && Ansi::encoder(l, m_octets) && m_fichier.ecrire(m_octets) && m_fichier.ecrire("\r\n");
        }
    }
    // A grouped line: its head, then the line's own bytes as they were read (each byte is its own character).
    void ecrire(const QString& tete, QByteArrayView ligne)
    {
        // Only the head is encoded; the line's bytes go out as read, so the grouped file keeps the
        // input's bytes exactly.
        m_ok = m_ok && Ansi::encoder(tete, m_octets) && m_fichier.ecrire(m_octets) && m_fichier.ecrire(ligne) &&
               m_fichier.ecrire("\r\n");
    }
    [[nodiscard]] bool ok() const { return m_ok; }
    [[nodiscard]] bool valider() { return m_ok && m_fichier.valider(); }

private:
    FichierRemplace m_fichier;
    // The bytes of the line being written, kept from one line to the next.
    QByteArray m_octets;
    bool m_ok = false;
};

} // namespace

// Takes RepTab, FicEnt and RepSor from the Général section of Quorl.ini in dossier. The result is
// 0 on success, 2 when a table, the input or the FicEnt entry fails, and 3 when an output or
// Quorl.ini cannot be written.
int executer(const QString& dossier)
{
    const QString quorl = dossier + QStringLiteral("/Quorl.ini");
    const QString general = QStringLiteral("Général");
    const QString repTab = Module6::LireIni(quorl, general, QStringLiteral("RepTab"));
    const QString ficEnt = Module6::LireIni(quorl, general, QStringLiteral("FicEnt"));
    const QString repSor = Module6::LireIni(quorl, general, QStringLiteral("RepSor"));

    Resultat r;
    int code = 0;
    // RepSor is joined to the input's file name with no separator added, so it must end with one;
    // .grp and .err then replace that name's extension.
    const QString sortie = repSor + QFileInfo(ficEnt).fileName();
    const QString grp = Groupage::remplacerExtension(sortie, QStringLiteral(".grp"));
    const QString err = Groupage::remplacerExtension(sortie, QStringLiteral(".err"));
    try {
        if (ficEnt.isEmpty())
            throw Erreur(QStringLiteral("aucun fichier d'entrée dans Quorl.ini"));
        // An empty RepTab means the tables sit in the program folder.
        const Tables tables(repTab.isEmpty() ? dossier : repTab);
        QFile entree(ficEnt);
        if (!entree.open(QIODevice::ReadOnly))
            throw Erreur(QStringLiteral("fichier d'entrée %1 illisible").arg(QFileInfo(ficEnt).fileName()));
        // Line by line, so that a file of any size takes the memory of a piece of it; a line ends at LF.
        Sortie groupees(grp);
        Sortie listing(err);
        Ansi::LecteurLignes lecteur(entree, qsizetype(1) << 20, Ansi::LecteurLignes::Fins::LF);
        QByteArrayView octets;
        // A read fault of the line reader becomes the same "illisible" error as an input that
        // cannot be opened, ending the run with code 2.
        const auto suivante = [&] {
            try {
                return lecteur.suivante(octets);
            } catch (const Erreur&) {
                throw Erreur(QStringLiteral("fichier d'entrée %1 illisible").arg(QFileInfo(ficEnt).fileName()));
            }
        };
        qint64 numero = 0;
        QString ligne;
        while (suivante()) {
            // The listing is emptied before each line, so only that line's findings are written,
            // while the counters keep adding up.
            r.listing.clear();
            Ansi::decoder(octets, ligne);
            if (const std::optional<QString> tete = teteDe(ligne, ++numero, tables, r))
                groupees.ecrire(*tete, octets);
            listing.ecrire(r.listing);
        }
        // A failure to complete either output zeroes the counters, so Quorl.ini never reports
        // lines whose output is missing.
        if (!groupees.valider() || !listing.valider()) {
            r.compteurs = {};
            code = 3;
        }
    } catch (const Erreur& e) {
        // On any Erreur, the result is replaced by the single line "Erreur 09 : <description>" and
        // both outputs are rewritten from it. Without FicEnt there are no output names, so only
        // Quorl.ini gets written.
        r = Resultat{{}, {QStringLiteral("Erreur %1 : %2").arg(kInterne, e.description())}, {}};
        code = 2;
        if (!ficEnt.isEmpty() && (!Ansi::ecrireLignes(grp, r.groupees) || !Ansi::ecrireLignes(err, r.listing))) {
            r.compteurs = {};
            code = 3;
        }
    }
    // The counters last, so that they never announce outputs that are not there; in one write of the file.
    const QString resultats = QStringLiteral("Résultats");
    QList<Module6::ValeurIni> valeurs;
    for (const auto& [cle, valeur] :
         {std::pair{"NbLus", r.compteurs.nbLus}, std::pair{"NbErrBloq", r.compteurs.nbErrBloq},
          std::pair{"NbErrNonBloq", r.compteurs.nbErrNonBloq}, std::pair{"NbErrForm", r.compteurs.nbErrForm}})
        valeurs.append({resultats, QLatin1String(cle), QString::number(valeur)});
    // All four counters go to the Résultats section in one EcrireIni call after the outputs; if
    // that write fails, the result is 3 whatever came before.
    return Module6::EcrireIni(quorl, valeurs) ? code : 3;
}

} // namespace Telbun
