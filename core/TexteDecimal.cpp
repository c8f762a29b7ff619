#include "TexteDecimal.h"

namespace TexteDecimal {

std::optional<QString> chiffres(QStringView texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte[debut] == u' ')
        ++debut;
    while (fin > debut && texte[fin - 1] == u' ')
        --fin;
    if (debut == fin)
        return std::nullopt;
    const QStringView c = texte.mid(debut, fin - debut);
    for (const QChar ch : c) {
        // ASCII digits only: other scripts' digits are letters to an identifier.
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    }
    return c.toString();
}

std::optional<QString> normaliser(QStringView texte)
{
    std::optional<QString> c = chiffres(texte);
    if (!c)
        return std::nullopt;
    qsizetype zeros = 0;
    while (zeros < c->size() - 1 && c->at(zeros) == u'0')
        ++zeros;
    return c->mid(zeros);
}

int comparer(QStringView a, QStringView b)
{
    const std::optional<QString> na = normaliser(a);
    const std::optional<QString> nb = normaliser(b);
    if (!na || !nb)
        return int(na.has_value()) - int(nb.has_value());
    // Without leading zeros, the longer number is the larger; at equal length the digits order as text.
    if (na->size() != nb->size())
        return na->size() < nb->size() ? -1 : 1;
    return na->compare(*nb);
}

std::optional<QString> plusUn(QStringView texte, int chiffresMax)
{
    std::optional<QString> n = normaliser(texte);
    if (!n)
        return std::nullopt;
    QString r = *n;
    qsizetype i = r.size() - 1;
    while (i >= 0 && r[i] == u'9') {
        r[i] = u'0';
        --i;
    }
    if (i < 0)
        r.prepend(u'1');
    else
        r[i] = QChar(r[i].unicode() + 1);
    if (r.size() > chiffresMax)
        return std::nullopt;
    return r;
}

} // namespace TexteDecimal
