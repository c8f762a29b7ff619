/*
 * RapportBase builds a text report of the database's contents: patients (total, archived, by sex),
 * stays (total and per activity type 1 to 4), movements and weekly summaries. Each group comes
 * from one aggregate statement run through compter, and the counts are laid out one per line with
 * CRLF ends under a header naming the base. Any Erreur is rethrown with the database path added.
 */
#include "Rapport.h"

#include "Base.h"
#include "Erreur.h"

#include <QSqlRecord>

namespace {

// The counts of one statement, in the order of its columns.
QList<qlonglong> compter(const Base::Connexion& c, const QString& sql, std::initializer_list<QVariant> valeurs)
{
    // Only the first row is read; a statement returning no row gives an empty list, which the size
    // check below refuses.
    QSqlQuery q = c.executer(sql, valeurs);
    QList<qlonglong> n;
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            n << q.value(i).toLongLong();
    }
    return n;
}

} // namespace

namespace Module6 {

QString RapportBase(const QString& chaineConnexion)
{
    const QString chemin = Base::cheminDe(chaineConnexion);
    try {
        Base::Connexion c(chaineConnexion);
        // Values bind in order: Archiver = 1, Sexe = 1, Sexe = 2. A CASE without a match yields
        // NULL, which count() skips, so each column counts only its matching rows.
        const QList<qlonglong> pat =
            compter(c,
                    QStringLiteral("SELECT count(IdPat), count(CASE WHEN Archiver = ? THEN 1 END), "
                                   "count(CASE WHEN Sexe = ? THEN 1 END), count(CASE WHEN Sexe = ? THEN 1 END) "
                                   "FROM PATIENT"),
                    {1, 1, 2});
        const QList<qlonglong> sej = compter(
            c,
            QStringLiteral("SELECT count(IdSejour), count(CASE WHEN TypeActiv = ? THEN 1 END), "
                           "count(CASE WHEN TypeActiv = ? THEN 1 END), count(CASE WHEN TypeActiv = ? THEN 1 END), "
                           "count(CASE WHEN TypeActiv = ? THEN 1 END) FROM SEJOUR"),
            {1, 2, 3, 4});
        const QList<qlonglong> mvt = compter(c, QStringLiteral("SELECT count(IdMvt) FROM MVT"), {});
        const QList<qlonglong> rhs = compter(c, QStringLiteral("SELECT count(IdRhs) FROM RHS"), {});
        // Guards the fixed indexes used below against a result with fewer columns.
        if (pat.size() != 4 || sej.size() != 5 || mvt.size() != 1 || rhs.size() != 1)
            throw Erreur(QStringLiteral("Comptage impossible."));

        const QString fin = QStringLiteral("\r\n");
        QString t;
        auto ligne = [&](const QString& texte, qlonglong n) { t += texte + QString::number(n) + fin; };
        // The path is shown in upper case.
        t += QStringLiteral("> Base de données en cours : '") + chemin.toUpper() + QStringLiteral("'") + fin;
        t += QString(64, QLatin1Char('=')) + fin;
        ligne(QStringLiteral("> Nombre de Patients présent: "), pat[0]);
        ligne(QStringLiteral("  \\ Archiver : "), pat[1]);
        ligne(QStringLiteral("  \\ de Sexe Masculin : "), pat[2]);
        ligne(QStringLiteral("  \\ de Sexe Féminin : "), pat[3]);
        t += fin;
        ligne(QStringLiteral("> Nombre de Séjours présent : "), sej[0]);
        ligne(QStringLiteral("  \\ en Hospitalisation Complète/de Semaine : "), sej[1]);
        ligne(QStringLiteral("  \\ en Hospitalisation de Jour : "), sej[2]);
        ligne(QStringLiteral("  \\ en Hospitalisation de Nuit : "), sej[3]);
        ligne(QStringLiteral("  \\ en Traitements et Cures Ambulatoires : "), sej[4]);
        t += fin;
        ligne(QStringLiteral("> Nombre de Mouvements présent : "), mvt[0]);
        t += fin;
        ligne(QStringLiteral("> Nombre de Résumés Hebdomadaires Standardisés présent : "), rhs[0]);
        return t;
    } catch (const Erreur& e) {
        // The original error number is kept; only the description gains the database path.
        throw Erreur(e.numero(),
                     QStringLiteral("Impossible de lire le contenu de la base %1 : %2").arg(chemin, e.description()));
    }
}

} // namespace Module6
