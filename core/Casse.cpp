#include "Casse.h"

#include <QHash>

#include <algorithm>

namespace Casse {

namespace {

// The characters of each folded letter that do not fold to themselves, built once over the whole code space.
QHash<char32_t, QList<char32_t>> construireClasses()
{
    QHash<char32_t, QList<char32_t>> classes;
    for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const char32_t p = plier(c);
        if (p != c)
            classes[p].append(c);
    }
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        it->append(it.key());
        std::sort(it->begin(), it->end());
    }
    return classes;
}

} // namespace

QList<char32_t> variantes(char32_t c)
{
    static const QHash<char32_t, QList<char32_t>> classes = construireClasses();
    const auto it = classes.constFind(plier(c));
    return it != classes.cend() ? *it : QList<char32_t>{c};
}

} // namespace Casse
