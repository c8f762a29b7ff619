/*
 * Reads what a browser command acts on out of the patient, node and stay keys, and runs the two
 * database actions the commands use: checking that an identifier names a patient row and refiling
 * a stay under another patient.
 */
#include "ContexteNavigateur.h"

#include "Base.h"
#include "Semaines.h"

#include <QSqlQuery>

ContexteNavigateur ContexteNavigateur::lire(const QString& patient, const QString& cleNoeud, const QString& cleSejour)
{
    ContexteNavigateur c;
    c.patient = patient;
    QString prefixe;
    const QString reste = Module6::DecouperCle(cleNoeud, QStringLiteral("$"), prefixe);
    // An empty node key counts as a stay node with no stay. Any other key is split on "$", and its
    // prefix gives the type.
    c.type = cleNoeud.isEmpty() ? QStringLiteral("s") : prefixe;
    if (c.type == QLatin1String("s")) {
        c.sejour = cleNoeud.isEmpty() ? QString() : reste;
    } else if (c.type == QLatin1String("m")) {
        c.mouvement = reste;
        c.sejour = Module6::DecouperCle(cleSejour, QStringLiteral("$"), prefixe);
    } else if (c.type == QLatin1String("r")) {
        // For a summary, the movement is taken from the rest of the key split on "#". The summary
        // part is read only when a "#" is there, and is cut to 13 characters.
        c.mouvement = Module6::DecouperCle(reste, QStringLiteral("#"), prefixe, 1);
        if (reste.contains(u'#'))
            c.resume = Module6::DecouperCle(reste, QStringLiteral("#"), prefixe).left(13);
    }
    return c;
}

namespace ActionsNavigateur {

bool patientExiste(const Base::Connexion& c, const QString& idPat)
{
    // An empty identifier is refused without a query. Otherwise any row found gives a valid value.
    return !idPat.isEmpty() && c.valeur(QStringLiteral("SELECT 1 FROM PATIENT WHERE IdPat = ?"), {idPat}).isValid();
}

int deplacerSejour(const Base::Connexion& c, const QString& idSejour, const QString& idPat)
{
    return c.executer(QStringLiteral("UPDATE SEJOUR SET NumAdmin = ? WHERE IdSejour = ?"), {idPat, idSejour})
        .numRowsAffected();
}

} // namespace ActionsNavigateur
