/*
 * Shows up to eight stored digits in slashed form, for example "1234567" padded to "01234567"
 * gives "01/23/4567".
 */
#include "Dates.h"

namespace Dates {

QString format0000(const QString& date)
{
    const QString t = date.trimmed();
    if (t.isEmpty() || t.size() > 8)
        return date;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return date;
    }
    const QString c = t.rightJustified(8, u'0');
    return c.left(2) + u'/' + c.mid(2, 2) + u'/' + c.mid(4);
}

} // namespace Dates
