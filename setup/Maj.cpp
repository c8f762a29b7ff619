/*
 * Carries out the updater's decisions on top of the archive, ELF and process helpers. Settings
 * come from section NEWPACK of setup.ini in the updater's own folder, and preparer and refus judge
 * the target folder. Installer extracts maj.cmp, then dll.cmp into lib, then has the libraries
 * named in regdll.lst linked by ldconfig through EnregistrerDll. Settings are read again on each
 * call to refus and at the end of Installer rather than kept. Failures are gathered as lines of
 * text instead of stopping the run.
 */
#include "Maj.h"

#include "Ansi.h"
#include "Archive.h"
#include "Elf.h"
#include "Environnement.h"
#include "FmxUtils.h"
#include "Ini.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

QString fichierPropre(const QString& dossierPropre, const QString& nom)
{
    return Environnement::trouverFichier(dossierPropre + QLatin1Char('/') + nom);
}

// The system's tool that makes a library's version links; "" when there is none.
QString outilLiens()
{
    // The first of the two usual locations that holds an executable file is used.
    for (const char* chemin : {"/usr/sbin/ldconfig", "/sbin/ldconfig"}) {
        const QFileInfo info(QString::fromLatin1(chemin));
        if (info.isFile() && info.isExecutable())
            return info.filePath();
    }
    return {};
}

} // namespace

namespace Maj {

QString titre()
{
    return QStringLiteral("Mise à jour");
}

Reglages lireReglages(const QString& dossierPropre)
{
    Reglages r;
    QStringList cles;
    QStringList valeurs;
    Module6::LireSectionIni(QStringLiteral("NEWPACK"), cles, valeurs,
                            fichierPropre(dossierPropre, QStringLiteral("setup.ini")));
    // The first spelling of a key wins, as the profile functions read it.
    auto lire = [&](const char* cle, QString& valeur) {
        for (qsizetype i = 1; i < cles.size(); ++i) {
            // Keys match whatever their case. A missing key leaves the default in place.
            if (cles.at(i).compare(QLatin1String(cle), Qt::CaseInsensitive) == 0) {
                valeur = valeurs.at(i);
                return;
            }
        }
    };
    lire("titrefen", r.titrefen);
    lire("typInst", r.typInst);
    lire("repInst", r.repInst);
    lire("nomExe", r.nomExe);
    lire("nomProd", r.nomProd);
    lire("msgFin", r.msgFin);
    return r;
}

QString cheminVerrou()
{
    return QDir::tempPath() + QStringLiteral("/vantor-setup.lck");
}

std::unique_ptr<QLockFile> VerrouInstance(const QString& chemin)
{
    auto verrou = std::make_unique<QLockFile>(chemin);
    // Only a lock whose process has ended is stale, never one held by a long-running instance.
    verrou->setStaleLockTime(0);
    // Only a lock held by another process ends the run. After any other failure the object is
    // still returned, without holding the lock.
    if (!verrou->tryLock(0) && verrou->error() == QLockFile::LockFailedError)
        return {};
    return verrou;
}

Depart preparer(const Reglages& reglages)
{
    Depart d;
    if (reglages.installation()) {
        // mkpath also succeeds when the folder already exists.
        if (reglages.repInst.isEmpty() || !QDir().mkpath(reglages.repInst)) {
            d.erreur = QStringLiteral("Ne peut créer le répertoire");
            return d;
        }
        if (QFileInfo(reglages.repInst).isDir())
            d.dossier = QDir::cleanPath(QFileInfo(reglages.repInst).absoluteFilePath());
        return d;
    }
    // In update mode the folder is offered only when the program file named by nomExe is found in
    // it.
    if (!reglages.repInst.isEmpty() &&
        QFileInfo(Environnement::trouverFichier(reglages.repInst + QLatin1Char('/') + reglages.nomExe)).isFile())
        d.dossier = QDir::cleanPath(QFileInfo(reglages.repInst).absoluteFilePath());
    return d;
}

QString refus(const QString& dossierPropre, const QString& cible)
{
    const Reglages r = lireReglages(dossierPropre);
    if (r.installation())
        return {};
    // An update target must already hold nomExe. With nomExe empty, every folder is refused.
    if (!r.nomExe.isEmpty() && QFileInfo(Environnement::trouverFichier(cible + QLatin1Char('/') + r.nomExe)).isFile())
        return {};
    return QStringLiteral("Le dossier indiqué ne correspond pas au dossier de ") + r.nomProd + QStringLiteral(" !");
}

Resultat Installer(const QString& dossierPropre, const QString& cible, Interlocuteur& interlocuteur)
{
    Resultat r;
    // A failed maj.cmp is recorded but does not stop dll.cmp from being tried.
    const Archive::Bilan maj =
        Archive::extraire(fichierPropre(dossierPropre, QStringLiteral("maj.cmp")), cible, Archive::Mode::AvecDossiers);
    r.echecs << maj.echecs;

    const QString dll = fichierPropre(dossierPropre, QStringLiteral("dll.cmp"));
    if (QFileInfo(dll).isFile()) {
        const Archive::Bilan bibliotheques =
            Archive::extraire(dll, cible, Archive::Mode::SansDossiers, QStringLiteral("lib"));
        r.echecs << bibliotheques.echecs;
        const QString liste = fichierPropre(dossierPropre, QStringLiteral("regdll.lst"));
        // Libraries of a refused package are not there to register.
        if (bibliotheques.reussi() && QFileInfo(liste).isFile()) {
            QStringList extraits;
            for (const QString& e : bibliotheques.ecrits)
                extraits << QFileInfo(e).fileName();
            const auto lignes = Ansi::lireLignes(liste);
            if (!lignes)
                r.echecs << QStringLiteral("regdll.lst : lecture impossible");
            // An unreadable list has already been recorded, and is then walked as empty.
            for (const QString& ligne : lignes.value_or(QStringList())) {
                const QString nom = ligne.trimmed();
                if (nom.isEmpty())
                    continue;
                if (!EnregistrerDll(bibliotheques.dossier, nom, extraits, interlocuteur))
                    r.echecs << QStringLiteral("Impossible d'enregistrer %1")
                                    .arg(bibliotheques.dossier + QLatin1Char('/') + nom);
            }
        }
    }

    // QDir::Hidden makes a dot-named module file count too.
    const QStringList kdl = QDir(dossierPropre).entryList({QStringLiteral("*.kdl")}, QDir::Files | QDir::Hidden);
    r.modulesEnAttente = !kdl.isEmpty();

    if (r.echecs.isEmpty()) {
        // Without any failure the text is msgFin, read again. Otherwise the heading is followed by
        // one line per failure.
        r.texteFin = lireReglages(dossierPropre).msgFin;
    } else {
        r.texteFin = QStringLiteral("La mise à jour a échoué :\n") + r.echecs.join(QLatin1Char('\n'));
    }
    return r;
}

bool EnregistrerDll(const QString& dossierLib, const QString& nom, const QStringList& extraits,
                    Interlocuteur& interlocuteur)
{
    const QString chemin = dossierLib + QLatin1Char('/') + nom;
    bool bon = !nom.contains(QLatin1Char('/')) && !nom.contains(QLatin1Char('\\')) && nom != QLatin1String(".") &&
               nom != QLatin1String("..");
    QString fichier;
    if (bon) {
        for (const QString& e : extraits) {
            // An exact name wins over any match that differs only in case, and among case-only
            // matches the first one stays: with extraits "LIBA.so" and "liba.so", nom "liba.so"
            // takes the second.
            if (e == nom || (fichier.isEmpty() && e.compare(nom, Qt::CaseInsensitive) == 0))
                fichier = dossierLib + QLatin1Char('/') + e;
        }
        bon = !fichier.isEmpty() && Elf::estBibliothequePartagee(fichier);
    }
    if (bon) {
        const QString outil = outilLiens();
        int code = -1;
        // ldconfig -n works only on the folder given, without rebuilding the system cache. Success
        // also needs exit code 0, and a child that crashed reports -1.
        bon = !outil.isEmpty() &&
              FmxUtils::LancerEtAttendre(outil, {QStringLiteral("-n"), dossierLib}, &code, dossierLib) && code == 0;
    }
    if (!bon)
        interlocuteur.message(QStringLiteral("Impossible d'enregistrer %1").arg(chemin), titre());
    return bon;
}

} // namespace Maj
