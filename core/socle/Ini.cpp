/*
 * Loads a profile file into a list of parsed lines that keep their raw bytes, so any edit touches
 * only the lines it changes and the rest is written back byte for byte. Reads find the first
 * section header of a name, with case ignored, and look only at the lines up to the next header.
 * Writes first drop the values the file cannot hold. They then edit the line list in place, join
 * the raw bytes again and hand the whole content to Ansi::ecrireOctets. Every path goes through
 * Environnement::trouverFichier.
 */
#include "Ini.h"

#include "Ansi.h"
#include "Environnement.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// One line of the file as it stands on disk, with what the profile rules see in it.
struct Ligne
{
    enum class Genre { Autre, Section, Cle };
    QByteArray brut; // with its line ending, if any
    Genre genre = Genre::Autre;
    QString nom;
    QString valeur;
};

// Strips only a matching pair: 'abc' gives abc, but "abc' and a lone quote stay as they are.
QString sansGuillemets(const QString& v)
{
    if (v.size() >= 2) {
        const QChar a = v.front();
        if ((a == QLatin1Char('"') || a == QLatin1Char('\'')) && v.back() == a)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// The name of a header stops at the first ']' ("[ A ]x" gives A), or runs to the line's end when
// there is none. A key splits at its first '=', so "a=b=c" gives the name a and the value b=c. A
// line starting with '=' has no name and is treated like a comment.
Ligne analyser(const QByteArray& brut)
{
    Ligne l;
    l.brut = brut;
    QByteArray corps = brut;
    // Both endings are cut so CRLF and LF files parse alike, while brut keeps them for the
    // rewrite.
    while (corps.endsWith('\n') || corps.endsWith('\r'))
        corps.chop(1);
    const QString texte = Ansi::decoder(corps).trimmed();
    if (texte.startsWith(QLatin1Char('['))) {
        const qsizetype fin = texte.indexOf(QLatin1Char(']'));
        l.genre = Ligne::Genre::Section;
        l.nom = (fin < 0 ? texte.mid(1) : texte.mid(1, fin - 1)).trimmed();
        return l;
    }
    if (texte.startsWith(QLatin1Char(';')))
        return l;
    const qsizetype egal = texte.indexOf(QLatin1Char('='));
    if (egal <= 0)
        return l;
    l.genre = Ligne::Genre::Cle;
    l.nom = texte.left(egal).trimmed();
    l.valeur = sansGuillemets(texte.mid(egal + 1).trimmed());
    return l;
}

// A missing file gives no lines, so a write creates it and a read finds nothing. Only a file that
// exists but cannot be opened gives nullopt.
std::optional<std::vector<Ligne>> lireFichier(const QString& chemin)
{
    QFile f(chemin);
    if (!f.exists())
        return std::vector<Ligne>{};
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray tout = f.readAll();
    std::vector<Ligne> lignes;
    qsizetype debut = 0;
    while (debut < tout.size()) {
        qsizetype fin = tout.indexOf('\n', debut);
        // Each cut falls just past '\n', so the ending stays with its line and the last line may
        // have none.
        fin = (fin < 0) ? tout.size() : fin + 1;
        lignes.push_back(analyser(tout.mid(debut, fin - debut)));
        debut = fin;
    }
    return lignes;
}

bool memeNom(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first line of the named section, or -1.
qsizetype trouverSection(const std::vector<Ligne>& lignes, const QString& section)
{
    // Only the first header of a name counts, so the keys under a repeated header are never read
    // or written.
    for (size_t i = 0; i < lignes.size(); ++i) {
        if (lignes[i].genre == Ligne::Genre::Section && memeNom(lignes[i].nom, section))
            return static_cast<qsizetype>(i);
    }
    return -1;
}

// Index one past the last line of the section starting at debut.
size_t finSection(const std::vector<Ligne>& lignes, size_t debut)
{
    size_t i = debut + 1;
    while (i < lignes.size() && lignes[i].genre != Ligne::Genre::Section)
        ++i;
    return i;
}

bool contientFinDeLigne(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0));
}

// A file marked read-only stays untouched, even for a user whom the system would let write it. The new
// content is written beside the file and renamed over it, so its folder must take a new file.
bool modifiable(const QString& chemin)
{
    const QFileInfo info(chemin);
    // The owner-write bit is checked on top of isWritable, so a file marked read-only is refused
    // even when the user could write it.
    if (info.exists() && (!info.isFile() || !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return false;
    const QFileInfo dossier(info.absolutePath());
    return dossier.isDir() && dossier.isWritable();
}

} // namespace

namespace Module6 {

QString LireIni(const QString& fichier, const QString& section, const QString& cle)
{
    const auto lignes = lireFichier(Environnement::trouverFichier(fichier));
    if (!lignes)
        return {};
    // The names as the writer takes them, blanks around left out.
    const qsizetype s = trouverSection(*lignes, section.trimmed());
    if (s < 0)
        return {};
    const size_t fin = finSection(*lignes, static_cast<size_t>(s));
    for (size_t i = static_cast<size_t>(s) + 1; i < fin; ++i) {
        const Ligne& l = (*lignes)[i];
        // The first key of that name in the section wins, matching what EcrireIni replaces.
        if (l.genre == Ligne::Genre::Cle && memeNom(l.nom, cle.trimmed()))
            return l.valeur;
    }
    return {};
}

bool EcrireIni(const QString& fichier, const QString& section, const QString& cle, const QString& valeur)
{
    return EcrireIni(fichier, {{section, cle, valeur}});
}

bool EcrireIni(const QString& fichier, const QList<ValeurIni>& valeurs)
{
    struct Place
    {
        QString section;
        QString cle;
        QString valeur;
        QByteArray ligneCle;
        QByteArray ligneSection;
    };
    // The values the file can hold; a refused one changes nothing and the others are written all the same.
    std::vector<Place> places;
    for (const ValeurIni& v : valeurs) {
        const QString nomSection = v.section.trimmed();
        const QString nomCle = v.cle.trimmed();
        // The raw texts are checked for line breaks, not only the trimmed ones. A ']' would end
        // the header early, and an '=' in a key would split it elsewhere on reading. A leading '['
        // or ';' would turn the line into a header or a comment.
        if (nomSection.isEmpty() || nomCle.isEmpty() || contientFinDeLigne(v.section) || contientFinDeLigne(v.cle) ||
            contientFinDeLigne(v.valeur) || nomSection.contains(QLatin1Char(']')) ||
            nomCle.contains(QLatin1Char('=')) || nomCle.startsWith(QLatin1Char('[')) ||
            nomCle.startsWith(QLatin1Char(';')))
            continue;
        const auto ligneCle = Ansi::encoder(nomCle + QLatin1Char('=') + v.valeur);
        const auto ligneSection = Ansi::encoder(QLatin1Char('[') + nomSection + QLatin1Char(']'));
        if (!ligneCle || !ligneSection)
            continue;
        places.push_back({nomSection, nomCle, v.valeur, *ligneCle, *ligneSection});
    }
    // Counted before anything is written: refused values still let the others be written, yet the
    // call returns false.
    const bool toutes = places.size() == static_cast<size_t>(valeurs.size());
    if (places.empty())
        return false;

    const QString chemin = Environnement::trouverFichier(fichier);
    // Checked before reading, so a refused file is never touched.
    if (!modifiable(chemin))
        return false;
    auto lu = lireFichier(chemin);
    if (!lu)
        return false;
    std::vector<Ligne>& lignes = *lu;

    // A line without an ending gets CRLF so that the next line does not join it.
    auto fermer = [](Ligne& l) {
        if (!l.brut.endsWith('\n'))
            l.brut += "\r\n";
    };
    for (const Place& p : places) {
        const qsizetype s = trouverSection(lignes, p.section);
        // A new section goes at the end. Its header joins the list, so a later value for the same
        // section finds it and adds no second header.
        if (s < 0) {
            if (!lignes.empty())
                fermer(lignes.back());
            lignes.push_back(Ligne{p.ligneSection + "\r\n", Ligne::Genre::Section, p.section, {}});
            lignes.push_back(Ligne{p.ligneCle + "\r\n", Ligne::Genre::Cle, p.cle, p.valeur});
            continue;
        }
        const size_t fin = finSection(lignes, static_cast<size_t>(s));
        bool remplacee = false;
        // Starts at the header and follows the last non-blank line. For [A], k=1, a blank line and
        // [B], the new key lands after k=1 and the blank line stays before [B].
        size_t derniere = static_cast<size_t>(s);
        for (size_t i = static_cast<size_t>(s) + 1; i < fin; ++i) {
            Ligne& l = lignes[i];
            if (l.genre == Ligne::Genre::Cle && memeNom(l.nom, p.cle)) {
                // The line keeps its own ending; a last line that had none now gets CRLF.
                const bool crlf = l.brut.endsWith("\r\n") || !l.brut.endsWith('\n');
                l.brut = p.ligneCle + (crlf ? "\r\n" : "\n");
                l.valeur = p.valeur;
                remplacee = true;
                break;
            }
            if (!Ansi::decoder(l.brut).trimmed().isEmpty())
                derniere = i;
        }
        if (!remplacee) {
            fermer(lignes[derniere]);
            // The insertion shifts every later index, which is why each value searches the list
            // again.
            lignes.insert(lignes.begin() + static_cast<std::ptrdiff_t>(derniere) + 1,
                          Ligne{p.ligneCle + "\r\n", Ligne::Genre::Cle, p.cle, p.valeur});
        }
    }
    QByteArray tout;
    for (const Ligne& l : lignes)
        tout += l.brut;
    // Only a successful write with every value accepted gives true.
    return Ansi::ecrireOctets(chemin, tout) && toutes;
}

bool IniModifiable(const QString& fichier)
{
    return modifiable(Environnement::trouverFichier(fichier));
}

void LireSectionIni(const QString& section, QStringList& cles, QStringList& valeurs, const QString& fichier)
{
    // Index 0 holds an empty entry so that the keys start at 1.
    cles = QStringList{QString()};
    valeurs = QStringList{QString()};
    const auto lignes = lireFichier(Environnement::trouverFichier(fichier));
    if (!lignes)
        return;
    const qsizetype s = trouverSection(*lignes, section.trimmed());
    if (s < 0)
        return;
    const size_t fin = finSection(*lignes, static_cast<size_t>(s));
    for (size_t i = static_cast<size_t>(s) + 1; i < fin; ++i) {
        const Ligne& l = (*lignes)[i];
        if (l.genre != Ligne::Genre::Cle)
            continue;
        cles << l.nom;
        // The value comes from LireIni, which reads the file again and returns the first key of
        // that name. A key repeated in the section is listed twice with the same value.
        valeurs << LireIni(fichier, section, l.nom);
    }
}

QList<SectionIni> LireSectionsIni(const QString& fichier)
{
    QList<SectionIni> sections;
    const auto lignes = lireFichier(Environnement::trouverFichier(fichier));
    if (!lignes)
        return sections;
    // The section whose keys are being gathered: null under a later occurrence of a section already listed.
    SectionIni* courante = nullptr;
    auto connue = [](const QStringList& noms, const QString& nom) {
        return std::any_of(noms.cbegin(), noms.cend(), [&](const QString& n) { return memeNom(n, nom); });
    };
    QStringList vues;
    for (const Ligne& l : *lignes) {
        if (l.genre == Ligne::Genre::Section) {
            // Reset before the check so that the keys under a repeated header go nowhere.
            courante = nullptr;
            if (connue(vues, l.nom))
                continue;
            vues << l.nom;
            sections.append(SectionIni{l.nom, {}});
            // The pointer is used only until the next header, which resets it before the next
            // append could move the list's items.
            courante = &sections.last();
        } else if (l.genre == Ligne::Genre::Cle && courante && !connue(courante->cles, l.nom)) {
            courante->cles << l.nom;
        }
    }
    return sections;
}

} // namespace Module6
