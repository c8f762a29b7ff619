#include "Ansi.h"

#include "BasesOuvertes.h"
#include "Erreur.h"
#include "FichierRemplace.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Characters of the bytes 0x80 to 0x9F. The five bytes Windows leaves undefined map to the C1 controls of
// the same value, as the system's own conversion does, so they survive a round trip.
constexpr std::array<char16_t, 32> kHaut = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int octetDe(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHaut[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

namespace Ansi {

QString decoder(const QByteArray& octets)
{
    QString texte;
    decoder(octets, texte);
    return texte;
}

namespace {

// Whether a unit of the text (a byte, or a UTF-16 character) is above 0x7F, eight bytes at a time: the lines of
// the files are ASCII but for a few letters, and Qt's own conversions of Latin-1 then do the rest at full speed.
template <typename Unite> bool auDessusDeAscii(const Unite* p, qsizetype n)
{
    using NonSigne = std::make_unsigned_t<Unite>;
    constexpr qsizetype parMot = 8 / sizeof(Unite);
    constexpr std::uint64_t masque = sizeof(Unite) == 1 ? 0x8080808080808080ULL : 0xFF80FF80FF80FF80ULL;
    qsizetype i = 0;
    std::uint64_t ou = 0;
    for (; i + parMot <= n; i += parMot) {
        std::uint64_t mot;
        std::memcpy(&mot, p + i, 8);
        ou |= mot;
    }
    for (; i < n; ++i)
        ou |= static_cast<NonSigne>(p[i]);
    return (ou & masque) != 0;
}

} // namespace

void decoder(QByteArrayView octets, QString& texte)
{
    const qsizetype n = octets.size();
    if (n == 0) {
        texte.resize(0);
        return;
    }
    // Windows-1252 is Latin-1 but for 0x80 to 0x9F: Latin-1 first (into the text's own room when it has enough),
    // then those bytes, if any.
    texte = QLatin1StringView(octets.data(), n);
    if (!auDessusDeAscii(octets.data(), n))
        return;
    const auto* entree = reinterpret_cast<const unsigned char*>(octets.data());
    char16_t* sortie = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        if (entree[i] >= 0x80 && entree[i] < 0xA0) {
            if (!sortie)
                sortie = reinterpret_cast<char16_t*>(texte.data());
            sortie[i] = kHaut[entree[i] - 0x80];
        }
    }
}

std::optional<QByteArray> encoder(const QString& texte)
{
    QByteArray octets;
    if (!encoder(texte, octets))
        return std::nullopt;
    return octets;
}

bool encoder(QStringView texte, QByteArray& octets)
{
    const qsizetype n = texte.size();
    if (n == 0) {
        octets.resize(0);
        return true;
    }
    // Latin-1 first, at Qt's own speed; then the characters that are not their own byte (0x80 to 0x9F, and above
    // 0xFF), looked for four at a time.
    octets = texte.toLatin1();
    const char16_t* entree = texte.utf16();
    char* sortie = nullptr;
    for (qsizetype i = 0; i < n; i += 4) {
        if (i + 4 <= n) {
            std::uint64_t mot;
            std::memcpy(&mot, entree + i, 8);
            if ((mot & 0xFF80FF80FF80FF80ULL) == 0)
                continue;
        }
        for (qsizetype k = i; k < std::min(i + 4, n); ++k) {
            const char16_t c = entree[k];
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
                continue;
            const int o = octetDe(c);
            if (o < 0)
                return false;
            if (!sortie)
                sortie = octets.data();
            sortie[k] = static_cast<char>(o);
        }
    }
    return true;
}

bool representable(const QString& texte)
{
    return premierNonRepresentable(texte).isNull();
}

QChar premierNonRepresentable(const QString& texte)
{
    if (!auDessusDeAscii(QStringView(texte).utf16(), texte.size()))
        return {};
    for (const QChar c : texte) {
        if (octetDe(c.unicode()) < 0)
            return c;
    }
    return {};
}

QStringList decouperLignes(const QString& texte)
{
    QStringList lignes = texte.split(QLatin1Char('\n'));
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    for (QString& l : lignes) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return lignes;
}

std::vector<QByteArrayView> decouperOctets(QByteArrayView octets)
{
    std::vector<QByteArrayView> lignes;
    const char* const fin = octets.data() + octets.size();
    for (const char* p = octets.data(); p < fin;) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fin - p)));
        const char* bout = lf ? lf : fin;
        lignes.emplace_back(p, bout > p && bout[-1] == '\r' ? bout - 1 : bout);
        p = lf ? lf + 1 : fin;
    }
    return lignes;
}

std::vector<QByteArrayView> decouperOctetsToutesFins(QByteArrayView octets)
{
    std::vector<QByteArrayView> lignes;
    const char* const fin = octets.data() + octets.size();
    for (const char* p = octets.data(); p < fin;) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fin - p)));
        const char* bout = lf ? lf : fin;
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(bout - p)));
        if (!cr) {
            lignes.emplace_back(p, bout);
            p = lf ? lf + 1 : fin;
        } else if (lf && cr + 1 == lf) {
            lignes.emplace_back(p, cr);
            p = lf + 1;
        } else {
            // A CR alone ends its line.
            lignes.emplace_back(p, cr);
            p = cr + 1;
        }
    }
    return lignes;
}

LecteurLignes::LecteurLignes(QIODevice& entree, qsizetype piece, Fins fins)
    : m_entree(entree), m_piece(std::max<qsizetype>(piece, 1)), m_fins(fins)
{
}

void LecteurLignes::lire()
{
    // What was cut goes; the rest of the last line stays at the front.
    m_tampon.remove(0, m_debut);
    m_debut = 0;
    const qsizetype avant = m_tampon.size();
    m_tampon.resize(avant + m_piece);
    const qint64 lus = m_entree.read(m_tampon.data() + avant, m_piece);
    if (lus < 0)
        throw Erreur(QStringLiteral("Le fichier ne peut pas être lu : %1").arg(m_entree.errorString()));
    m_tampon.resize(avant + lus);
    m_fin = lus == 0;
    m_lf = -1;
}

bool LecteurLignes::suivante(QByteArrayView& ligne)
{
    for (;;) {
        const char* const base = m_tampon.constData();
        const char* const debut = base + m_debut;
        const char* const fin = base + m_tampon.size();
        // The next LF is looked for once and kept until a line ends at it: lines ended by a CR alone would
        // otherwise have the rest of the piece searched for an LF at every line.
        if (m_lf < m_debut) {
            const auto* trouve =
                static_cast<const char*>(std::memchr(debut, '\n', static_cast<std::size_t>(fin - debut)));
            m_lf = (trouve ? trouve : fin) - base;
        }
        const char* const bout = base + m_lf;
        const char* const lf = bout < fin ? bout : nullptr;
        if (m_fins == Fins::LF) {
            if (!lf && !m_fin) {
                lire();
                continue;
            }
            if (debut == fin)
                return false;
            ligne = QByteArrayView(debut, bout > debut && bout[-1] == '\r' ? bout - 1 : bout);
            m_debut = (lf ? lf + 1 : fin) - base;
            return true;
        }
        const auto* cr = static_cast<const char*>(std::memchr(debut, '\r', static_cast<std::size_t>(bout - debut)));
        // A CR at the end of what was read may be the first half of CR LF: the next piece tells.
        if (cr && cr + 1 == fin && !m_fin) {
            lire();
            continue;
        }
        if (cr) {
            ligne = QByteArrayView(debut, cr);
            m_debut = (cr + 1 < fin && cr[1] == '\n' ? cr + 2 : cr + 1) - m_tampon.constData();
            return true;
        }
        if (lf) {
            ligne = QByteArrayView(debut, lf);
            m_debut = lf + 1 - m_tampon.constData();
            return true;
        }
        if (!m_fin) {
            lire();
            continue;
        }
        if (debut == fin)
            return false;
        // The last line, without an end.
        ligne = QByteArrayView(debut, fin);
        m_debut = m_tampon.size();
        return true;
    }
}

std::optional<QByteArray> lireOctets(const QString& chemin)
{
    BasesOuvertes::verifier(chemin);
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

std::optional<QStringList> lireLignes(const QString& chemin)
{
    const std::optional<QByteArray> octets = lireOctets(chemin);
    if (!octets)
        return std::nullopt;
    // Line by line from the bytes: a file of a hundred thousand lines is not held a second time as one text.
    QStringList lignes;
    for (const QByteArrayView l : decouperOctets(*octets)) {
        lignes.append(QString());
        decoder(l, lignes.back());
    }
    return lignes;
}

QStringList decouperLignesToutesFins(const QString& texte)
{
    QStringList lignes;
    const qsizetype n = texte.size();
    qsizetype debut = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texte[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lignes << texte.mid(debut, i - debut);
        if (c == QLatin1Char('\r') && i + 1 < n && texte[i + 1] == QLatin1Char('\n'))
            ++i;
        debut = i + 1;
    }
    if (debut < n)
        lignes << texte.mid(debut);
    return lignes;
}

std::optional<QStringList> lireLignesToutesFins(const QString& chemin)
{
    BasesOuvertes::verifier(chemin);
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decouperLignesToutesFins(decoder(f.readAll()));
}

std::optional<QByteArray> encoderLignes(const QStringList& lignes)
{
    QByteArray tout;
    for (const QString& l : lignes) {
        const auto o = encoder(l);
        if (!o)
            return std::nullopt;
        tout += *o;
        tout += "\r\n";
    }
    return tout;
}

bool ecrireLignes(const QString& chemin, const QStringList& lignes)
{
    const auto octets = encoderLignes(lignes);
    return octets && ecrireOctets(chemin, *octets);
}

bool ecrireOctets(const QString& chemin, const QByteArray& octets)
{
    return FichierRemplace::remplacer(chemin, octets);
}

} // namespace Ansi
