#pragma once

// The rows a query reads, as the tests compare them.

#include "Base.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace OutilsTest {

// The rows of a query, their columns' texts joined by "|", a NULL written as nul.
[[nodiscard]] inline QStringList lignes(const Base::Connexion& c, const QString& sql, const QString& nul = {})
{
    QStringList r;
    QSqlQuery q = c.executer(sql);
    while (q.next()) {
        QStringList valeurs;
        for (int i = 0; i < q.record().count(); ++i)
            valeurs << (q.isNull(i) ? nul : q.value(i).toString());
        r << valeurs.join(u'|');
    }
    return r;
}

} // namespace OutilsTest
