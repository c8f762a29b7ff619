/*
 * Reads an ELF file's header, program headers and dynamic section from raw bytes, and returns the
 * library names it needs, its soname and its run paths. lire checks the identification bytes,
 * builds a Lecteur for the file's class and byte order, collects all program headers, then walks
 * the PT_DYNAMIC entries until DT_NULL. String values are offsets into the string table, whose
 * address is turned back into a file position through the PT_LOAD segments. Any read outside the
 * bytes clears a shared flag, and the whole result is then empty.
 */
#include "Elf.h"

#include <QFile>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint16_t ET_DYN_ = 3;
constexpr std::uint32_t PT_LOAD_ = 1;
constexpr std::uint32_t PT_DYNAMIC_ = 2;
constexpr std::int64_t DT_NULL_ = 0;
constexpr std::int64_t DT_NEEDED_ = 1;
constexpr std::int64_t DT_STRTAB_ = 5;
constexpr std::int64_t DT_STRSZ_ = 10;
constexpr std::int64_t DT_SONAME_ = 14;
constexpr std::int64_t DT_RPATH_ = 15;
constexpr std::int64_t DT_RUNPATH_ = 29;
constexpr std::int64_t DT_FLAGS_1_ = 0x6ffffffb;
constexpr std::uint64_t DF_1_PIE_ = 0x08000000;

// Bounds-checked reads of the file's integers in its own byte order and width.
class Lecteur
{
public:
    Lecteur(const QByteArray& o, bool classe64, bool petitBoutiste) : m_o(o), m_64(classe64), m_petit(petitBoutiste) {}

    // Written as a subtraction so that position plus size cannot overflow: with 100 bytes,
    // position 90 and size 20 fail because 20 > 10.
    [[nodiscard]] bool dedans(std::uint64_t position, std::uint64_t taille) const
    {
        const auto total = static_cast<std::uint64_t>(m_o.size());
        return position <= total && taille <= total - position;
    }

    // An out-of-range read sets bon to false and yields 0. bon is never set back to true, so
    // callers check it once after a run of reads.
    [[nodiscard]] std::uint64_t entier(std::uint64_t position, int octets, bool& bon) const
    {
        if (!dedans(position, static_cast<std::uint64_t>(octets))) {
            bon = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < octets; ++i) {
            const auto b = static_cast<std::uint8_t>(m_o.at(static_cast<qsizetype>(position) + i));
            if (m_petit)
                v |= static_cast<std::uint64_t>(b) << (8 * i);
            else
                v = (v << 8) | b;
        }
        return v;
    }

    // An address-sized word (4 or 8 bytes).
    [[nodiscard]] std::uint64_t mot(std::uint64_t position, bool& bon) const
    {
        return entier(position, m_64 ? 8 : 4, bon);
    }

    [[nodiscard]] bool classe64() const { return m_64; }
    [[nodiscard]] const QByteArray& octets() const { return m_o; }

private:
    // Only a reference is held, so the array must outlive the reader.
    const QByteArray& m_o;
    bool m_64;
    bool m_petit;
};

struct Segment
{
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t adresse = 0;
    std::uint64_t tailleFichier = 0;
};

} // namespace

namespace Elf {

std::optional<Dynamique> lire(const QByteArray& o)
{
    // The literal is split so that the hex escape does not swallow the letter E that follows it.
    if (o.size() < 52 || !o.startsWith("\x7f"
                                       "ELF"))
        return std::nullopt;
    const char classe = o.at(4);
    const char donnees = o.at(5);
    // Byte 4 chooses the 32- or 64-bit layout and byte 5 the byte order. Other values are refused
    // rather than guessed.
    if ((classe != 1 && classe != 2) || (donnees != 1 && donnees != 2))
        return std::nullopt;
    const Lecteur l(o, classe == 2, donnees == 1);
    bool bon = true;
    const auto type = static_cast<std::uint16_t>(l.entier(16, 2, bon));
    const std::uint64_t phoff = l.classe64() ? l.entier(32, 8, bon) : l.entier(28, 4, bon);
    const std::uint64_t phentsize = l.entier(l.classe64() ? 54 : 42, 2, bon);
    const std::uint64_t phnum = l.entier(l.classe64() ? 56 : 44, 2, bon);
    const std::uint64_t tailleEntete = l.classe64() ? 56 : 32;
    // Entries shorter than the fields read below are refused. The whole table must lie within the
    // bytes before any entry is read.
    if (!bon || phentsize < tailleEntete || !l.dedans(phoff, phentsize * phnum))
        return std::nullopt;

    std::vector<Segment> segments;
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::uint64_t p = phoff + i * phentsize;
        Segment s;
        s.type = static_cast<std::uint32_t>(l.entier(p, 4, bon));
        if (l.classe64()) {
            s.offset = l.entier(p + 8, 8, bon);
            s.adresse = l.entier(p + 16, 8, bon);
            s.tailleFichier = l.entier(p + 32, 8, bon);
        } else {
            s.offset = l.entier(p + 4, 4, bon);
            s.adresse = l.entier(p + 8, 4, bon);
            s.tailleFichier = l.entier(p + 16, 4, bon);
        }
        segments.push_back(s);
    }
    if (!bon)
        return std::nullopt;

    const Segment* dynamique = nullptr;
    for (const Segment& s : segments) {
        if (s.type == PT_DYNAMIC_)
            dynamique = &s;
    }
    if (!dynamique || !l.dedans(dynamique->offset, dynamique->tailleFichier))
        return std::nullopt;

    // Addresses of the dynamic section point into loaded segments; find them in the file.
    auto positionDe = [&](std::uint64_t adresse) -> std::optional<std::uint64_t> {
        for (const Segment& s : segments) {
            // The first loaded segment that covers the address wins. An address beyond a segment's
            // file bytes has no file position.
            if (s.type == PT_LOAD_ && adresse >= s.adresse && adresse - s.adresse < s.tailleFichier)
                return s.offset + (adresse - s.adresse);
        }
        return std::nullopt;
    };

    std::uint64_t strtab = 0;
    std::uint64_t strsz = 0;
    std::uint64_t drapeaux1 = 0;
    std::vector<std::uint64_t> besoins;
    std::optional<std::uint64_t> soname;
    std::optional<std::uint64_t> rpath;
    std::optional<std::uint64_t> runpath;
    const std::uint64_t tailleEntree = l.classe64() ? 16 : 8;
    // Each entry is two words, a tag and then a value. The loop stops at DT_NULL, at the segment's
    // end or at a failed read. A later duplicate tag overwrites an earlier one, except DT_NEEDED,
    // which accumulates.
    for (std::uint64_t p = dynamique->offset; p + tailleEntree <= dynamique->offset + dynamique->tailleFichier;
         p += tailleEntree) {
        const auto etiquette = static_cast<std::int64_t>(l.mot(p, bon));
        const std::uint64_t valeur = l.mot(p + tailleEntree / 2, bon);
        if (!bon || etiquette == DT_NULL_)
            break;
        switch (etiquette) {
        case DT_NEEDED_:
            besoins.push_back(valeur);
            break;
        case DT_STRTAB_:
            strtab = valeur;
            break;
        case DT_STRSZ_:
            strsz = valeur;
            break;
        case DT_SONAME_:
            soname = valeur;
            break;
        case DT_RPATH_:
            rpath = valeur;
            break;
        case DT_RUNPATH_:
            runpath = valeur;
            break;
        case DT_FLAGS_1_:
            drapeaux1 = valeur;
            break;
        default:
            break;
        }
    }
    if (!bon)
        return std::nullopt;

    Dynamique d;
    // A shared object flagged as a position-independent executable is a program, not a library.
    d.bibliotheque = type == ET_DYN_ && !(drapeaux1 & DF_1_PIE_);
    const std::optional<std::uint64_t> table = positionDe(strtab);
    auto texte = [&](std::uint64_t decalage) -> QString {
        const auto taille = static_cast<std::uint64_t>(o.size());
        // An unmapped table, or an offset beyond DT_STRSZ or beyond the file, gives an empty
        // string instead of a failure.
        if (!table || *table >= taille || decalage >= strsz || decalage >= taille - *table)
            return {};
        const auto debut = static_cast<qsizetype>(*table + decalage);
        // The search for the terminating zero stops at the table's end, or at the file's end when
        // DT_STRSZ claims more than the file holds. An unterminated string is cut there.
        const auto limite = static_cast<qsizetype>(strsz > taille - *table ? taille : *table + strsz);
        qsizetype fin = debut;
        while (fin < limite && o.at(fin) != '\0')
            ++fin;
        return QString::fromUtf8(o.constData() + debut, fin - debut);
    };
    for (std::uint64_t b : besoins)
        d.besoins << texte(b);
    if (soname)
        d.soname = texte(*soname);
    // DT_RUNPATH takes precedence over DT_RPATH, and empty parts such as the one in "a::b" are
    // dropped.
    if (runpath || rpath)
        d.cheminsExecution = texte(runpath ? *runpath : *rpath).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return d;
}

std::optional<Dynamique> lireFichier(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return lire(f.readAll());
}

bool estBibliothequePartagee(const QString& chemin)
{
    const auto d = lireFichier(chemin);
    return d && d->bibliotheque;
}

} // namespace Elf
