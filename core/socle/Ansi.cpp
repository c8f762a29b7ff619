#include "Ansi.h"

#include <QFile>
#include <QSaveFile>

#include <array>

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
    QString texte(octets.size(), Qt::Uninitialized);
    QChar* sortie = texte.data();
    for (qsizetype i = 0; i < octets.size(); ++i) {
        const auto o = static_cast<unsigned char>(octets[i]);
        sortie[i] = (o >= 0x80 && o < 0xA0) ? QChar(kHaut[o - 0x80]) : QChar(o);
    }
    return texte;
}

std::optional<QByteArray> encoder(const QString& texte)
{
    QByteArray octets(texte.size(), Qt::Uninitialized);
    char* sortie = octets.data();
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const int o = octetDe(texte[i].unicode());
        if (o < 0)
            return std::nullopt;
        sortie[i] = static_cast<char>(o);
    }
    return octets;
}

bool representable(const QString& texte)
{
    return premierNonRepresentable(texte).isNull();
}

QChar premierNonRepresentable(const QString& texte)
{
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

std::optional<QStringList> lireLignes(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decouperLignes(decoder(f.readAll()));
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
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(octets) != octets.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace Ansi
