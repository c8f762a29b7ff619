#include "Fichiers.h"

#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Module6 {

bool CompacterBase(const QString& chemin, const QString& motDePasse)
{
    Q_UNUSED(motDePasse);
    try {
        Base::Connexion c(chemin);
        // A file another connection is writing is not waited for: the command reports the failure.
        c.executer(QStringLiteral("PRAGMA busy_timeout = 0"));
        // VACUUM rewrites the file inside one transaction: a failure leaves the database as it was.
        c.executer(QStringLiteral("VACUUM"));
        // Gives the freed space back at once; a reader still open only delays it.
        QSqlQuery q(c.db());
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return true;
    } catch (const Erreur&) {
        return false;
    }
}

void CopierFichier(const QString& source, const QString& cible)
{
    const QFileInfo s(source);
    if (!s.isFile())
        throw Erreur(53, QStringLiteral("Fichier introuvable : %1").arg(source));
    const QFileInfo c(cible);
    if (c.exists() && s.canonicalFilePath() == c.canonicalFilePath())
        return;
    QFile entree(source);
    if (!entree.open(QIODevice::ReadOnly))
        throw Erreur(70, QStringLiteral("Lecture impossible de %1 : %2").arg(source, entree.errorString()));
    QSaveFile sortie(cible);
    if (!sortie.open(QIODevice::WriteOnly))
        throw Erreur(75, QStringLiteral("Écriture impossible de %1 : %2").arg(cible, sortie.errorString()));
    if (!c.exists())
        sortie.setPermissions(s.permissions());
    while (!entree.atEnd()) {
        const QByteArray bloc = entree.read(1 << 20);
        if (bloc.isEmpty() && entree.error() != QFileDevice::NoError)
            break;
        if (sortie.write(bloc) != bloc.size())
            break;
    }
    if (entree.error() != QFileDevice::NoError) {
        sortie.cancelWriting();
        throw Erreur(70, QStringLiteral("Lecture impossible de %1 : %2").arg(source, entree.errorString()));
    }
    if (!sortie.commit())
        throw Erreur(75, QStringLiteral("Écriture impossible de %1 : %2").arg(cible, sortie.errorString()));
}

void CopierFichierRef(const QString& source, const QString& cible)
{
    CopierFichier(source, cible);
}

bool FichierExiste(const QString& chemin)
{
    return !chemin.isEmpty() && QFileInfo(Environnement::trouverFichier(chemin)).isFile();
}

} // namespace Module6
