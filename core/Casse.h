#pragma once

#include <QChar>
#include <QList>
#include <QString>

// Letters compared without regard to case, accented ones included ("É" and "é" are one letter, "É" and "E" are
// two), as the old engine compared text: the one folding behind the LIKE of every connection and the patient
// list's indexed lookups.
namespace Casse {

inline char32_t plier(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// A key as the engine's NOCASE compares it: ASCII letters alone fold, to upper case.
[[nodiscard]] inline QString commeNocase(QString cle)
{
    for (QChar& c : cle)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return cle;
}

// Every character that folds as c does, c included, in increasing order ("k", "K" and the Kelvin sign for "k").
[[nodiscard]] QList<char32_t> variantes(char32_t c);

} // namespace Casse
