#include "TexteDecimal.h"

namespace {

// The digits of a numeric text without the blanks around and without leading zeros (the last zero kept);
// a null view for a text that is not numeric. No copy: identifiers are compared by the hundred thousand.
QStringView vue(QStringView texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte[debut] == u' ')
        ++debut;
    while (fin > debut && texte[fin - 1] == u' ')
        --fin;
    if (debut == fin)
        return {};
    for (qsizetype i = debut; i < fin; ++i) {
        // ASCII digits only: other scripts' digits are letters to an identifier.
        if (texte[i] < u'0' || texte[i] > u'9')
            return {};
    }
    while (debut < fin - 1 && texte[debut] == u'0')
        ++debut;
    return texte.mid(debut, fin - debut);
}

} // namespace

namespace TexteDecimal {

std::optional<QString> chiffres(QStringView texte)
{
    if (vue(texte).isNull())
        return std::nullopt;
    return texte.trimmed().toString();
}

bool estNumerique(QStringView texte)
{
    return !vue(texte).isNull();
}

bool queDesChiffres(QStringView texte)
{
    if (texte.isEmpty())
        return false;
    for (const QChar c : texte)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

std::optional<QString> normaliser(QStringView texte)
{
    const QStringView v = vue(texte);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

int comparer(QStringView a, QStringView b)
{
    const QStringView va = vue(a);
    const QStringView vb = vue(b);
    if (va.isNull() || vb.isNull())
        return int(!va.isNull()) - int(!vb.isNull());
    // Without leading zeros, the longer number is the larger; at equal length the digits order as text.
    if (va.size() != vb.size())
        return va.size() < vb.size() ? -1 : 1;
    return va.compare(vb);
}

std::optional<QString> plusUn(QStringView texte, int chiffresMax)
{
    const QStringView v = vue(texte);
    if (v.isNull())
        return std::nullopt;
    QString r = v.toString();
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
