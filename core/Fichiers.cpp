#include "Fichiers.h"

#include "Ansi.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace {

// The record of a line written as one quoted value; the line itself when it is not one (no quotes around
// it, or a quote inside that is not doubled), so that a record beginning with a quote is never cut.
QString valeurNue(const QString& ligne)
{
    const qsizetype n = ligne.size();
    if (n < 2 || ligne.front() != QLatin1Char('"') || ligne.back() != QLatin1Char('"'))
        return ligne;
    QString valeur;
    valeur.reserve(n - 2);
    for (qsizetype i = 1; i < n - 1; ++i) {
        if (ligne[i] == QLatin1Char('"')) {
            if (i + 1 >= n - 1 || ligne[i + 1] != QLatin1Char('"'))
                return ligne;
            ++i;
        }
        valeur += ligne[i];
    }
    return valeur;
}

std::filesystem::path cheminNatif(const QString& chemin)
{
    return std::filesystem::path(QFile::encodeName(chemin).toStdString());
}

} // namespace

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

void RetirerGuillemets(const QString& nom, const QString& dossier, int& compteur)
{
    const QString chemin = Environnement::trouverFichier(QDir(dossier).filePath(nom));
    if (!QFileInfo(chemin).isFile())
        return;
    const QString copie = chemin + QLatin1Char('$');
    const QString restee = Environnement::trouverFichier(copie);
    if (QFileInfo::exists(restee) && !QFile::remove(restee))
        throw Erreur(75, QStringLiteral("Impossible de supprimer %1.").arg(restee));

    const auto lignes = Ansi::lireLignes(chemin);
    if (!lignes)
        throw Erreur(70, QStringLiteral("Lecture impossible de %1.").arg(chemin));
    QStringList nues;
    nues.reserve(lignes->size());
    for (const QString& l : *lignes)
        nues << valeurNue(l);
    // Every character read comes from one byte, so it always goes back.
    const QByteArray octets = Ansi::encoderLignes(nues).value_or(QByteArray());

    QFile sortie(copie);
    const auto echec = [&](const QString& quoi) {
        const QString raison = sortie.errorString();
        sortie.close();
        QFile::remove(copie);
        throw Erreur(75, QStringLiteral("Écriture impossible de %1 : %2").arg(quoi, raison));
    };
    if (!sortie.open(QIODevice::WriteOnly | QIODevice::Truncate))
        echec(copie);
    sortie.setPermissions(QFile::permissions(chemin));
    if (sortie.write(octets) != octets.size() || !sortie.flush())
        echec(copie);
    sortie.close();
    std::error_code e;
    std::filesystem::rename(cheminNatif(copie), cheminNatif(chemin), e);
    if (e) {
        QFile::remove(copie);
        throw Erreur(75,
                     QStringLiteral("Écriture impossible de %1 : %2").arg(chemin, QString::fromStdString(e.message())));
    }
    compteur += static_cast<int>(nues.size());
}

} // namespace Module6
