#pragma once

// What the recording doubles of the windows a service opens share: each call noted in order, the step they are
// told to fail made to throw, and whether the window was shown or given up.

#include "Erreur.h"

#include <QStringList>

struct Enregistreur
{
    QStringList appels;
    QString echec;
    bool montree = false;
    bool abandonnee = false;

    // The call as "Member value"; throws when its member is the step told to fail.
    void noter(const QString& appel)
    {
        appels << appel;
        if (appel.section(u' ', 0, 0) == echec)
            throw Erreur(QStringLiteral("échec de ") + echec);
    }
    void noterMontree()
    {
        noter(QStringLiteral("montrer"));
        montree = true;
    }
    // The value a member received, "" when it was not called.
    [[nodiscard]] QString valeurDe(const QString& membre) const
    {
        for (const QString& a : appels)
            if (a.startsWith(membre + u' '))
                return a.mid(membre.size() + 1);
        return {};
    }
};
