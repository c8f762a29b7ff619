#include "Module1Main.h"

#include "Administrer.h"
#include "Avis.h"
#include "Base.h"
#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichiersProteges.h"
#include "FichiersTravail.h"
#include "FrmPrincipale.h"
#include "FrmSecurite.h"
#include "frmSplash.h"
#include "Ini.h"
#include "InterlocuteurFenetre.h"
#include "MiseAjour.h"
#include "Recodage.h"
#include "RegistreTravail.h"
#include "Reglages.h"
#include "Schema.h"
#include "TextesErreurs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include <unistd.h>

namespace {

const QString kInformation = QStringLiteral("Information");
// Milliseconds a lock file without its process number is left to the instance that may be writing it.
constexpr unsigned long kDelaiVerrouNaissant = 200;

QString lireIni(const QString& section, const QString& cle)
{
    return Module6::LireIni(Environnement::fichierIni(), section, cle);
}

// Why a file cannot be made and written in the folder, as the system says when one is tried (an errno value), 0
// when it can. The trial file is removed.
int causeEcriture(const QString& dossier)
{
    QByteArray modele = QFile::encodeName(dossier + QStringLiteral("/Vantor.lck.XXXXXX"));
    const int fd = ::mkstemp(modele.data());
    if (fd < 0)
        return errno;
    int cause = 0;
    errno = 0;
    if (::write(fd, "0\n", 2) != 2)
        cause = errno != 0 ? errno : ENOSPC;
    else if (::fsync(fd) != 0)
        cause = errno;
    ::close(fd);
    ::unlink(modele.constData());
    return cause;
}

} // namespace

namespace Module1 {

std::unique_ptr<QLockFile> VerrouInstance()
{
    const QString chemin = Environnement::dossierProgramme() + QStringLiteral("/Vantor.lck");
    auto verrou = std::make_unique<QLockFile>(chemin);
    // Only a lock whose process has ended is stale, never one held by a long-running instance.
    verrou->setStaleLockTime(0);
    if (verrou->tryLock(0))
        return verrou;
    if (verrou->error() == QLockFile::LockFailedError) {
        // A lock file without a process number (made, then a crash or a power cut before its number was written)
        // names no instance: it is stale. A starting instance writes its number just after making the file, so it
        // is given that moment; and the file is taken over only when no running process holds it.
        qint64 processus = 0;
        QString hote;
        QString programme;
        if (verrou->getLockInfo(&processus, &hote, &programme))
            return {};
        QThread::msleep(kDelaiVerrouNaissant);
        if (!verrou->getLockInfo(&processus, &hote, &programme) && verrou->removeStaleLockFile() && verrou->tryLock(0))
            return verrou;
        return {};
    }
    // Without the lock a second instance could start on the same files: the start ends here, told why. A full disk
    // lets the lock file be made but not written: the folder is writable, the disk has no room.
    const int cause = causeEcriture(Environnement::dossierProgramme());
    if (cause == ENOSPC || cause == EDQUOT || cause == EFBIG)
        throw Erreur(QStringLiteral("Le verrou %1 ne peut pas être créé : %2. Le logiciel ne peut pas démarrer.")
                         .arg(chemin, TextesErreurs::systeme(cause)));
    throw Erreur(QStringLiteral("Le verrou %1 ne peut pas être créé : le dossier du programme doit être accessible "
                                "en écriture. Le logiciel ne peut pas démarrer.")
                     .arg(chemin));
}

void RangerApresArret(Groupage::Interlocuteur& interlocuteur)
{
    const QString titre = QStringLiteral("Vantor");
    FichiersTravail::reprendreEcritures(interlocuteur, titre);
    Administrer::RetirerCopieTravail();
    // The work files a stop left (those of the users file hold its hashes, the grouping's output may be large): the
    // register says which the program made; any other file is left alone.
    for (const QString& phrase :
         RegistreTravail::nettoyer(Environnement::dossierProgramme(), FichiersProteges::protection()))
        interlocuteur.message(phrase, titre, Icone::Information);
    // The journal files that connections opened on a full disk left beside the databases.
    for (const QString& base : {Reglages::cheminBase(), Reglages::cheminCatalogue()}) {
        if (!base.isEmpty())
            (void)Base::rangerJournaux(base);
    }
}

void AfficherEtape(frmSplash& splash, const QString& texte)
{
    splash.setEtape(texte);
    QCoreApplication::processEvents();
}

void CreerDossiers()
{
    for (const QString& cle : {Reglages::Cle::kTemp, Reglages::Cle::kExport, Reglages::Cle::kSauver}) {
        const QString chemin = Reglages::fichier(cle);
        if (chemin.isEmpty() || QFileInfo(chemin).isDir())
            continue;
        // One level only: a folder whose parent is missing is reported, not created with its parents.
        if (!QDir().mkdir(chemin))
            Dialogues::information(nullptr, QStringLiteral("Création impossible de (%1).\nCause : Le chemin "
                                                           "n'existe pas/plus.")
                                                .arg(chemin));
    }
}

std::unique_ptr<FrmPrincipale> Demarrer(const Lancement& lancement)
{
    const qint16 niveau = lancement.connexion();
    if (niveau < 1)
        return {};

    auto splash = std::make_unique<frmSplash>();
    splash->show();
    QCoreApplication::processEvents();
    std::optional<CurseurOccupe> sablier;
    auto etape = [&](const QString& texte) {
        AfficherEtape(*splash, texte);
        if (lancement.surEtape)
            lancement.surEtape(texte);
    };

    try {
        const QString ini = Environnement::fichierIni();
        const QString connexion = Reglages::connexionBase();
        sablier.emplace();

        etape(QStringLiteral("Intégration du dernier catalogue CCAM"));
        const int r = MiseAjour::MettreAJourCatalogues();
        if (r != 0) {
            etape(QStringLiteral("Erreur survenue durant la mise à jour (Erreur: %1)").arg(r));
            sablier.reset();
            Dialogues::information(
                splash.get(), QStringLiteral("Si vous continuer, vous ne disposerez pas du dernier catalogue CCAM"),
                QStringLiteral("Mise à jour CCAM"));
            sablier.emplace();
        }

        etape(QStringLiteral("Vérification /Mise à jour des données (CCAM v0 --> CCAM v0Bis)"));
        if (lireIni(Reglages::Section::kMaj, Reglages::Cle::kRecod) != QLatin1String("1"))
            RecoderActesRHS(connexion);

        etape(QStringLiteral("Poursuite du chargement..."));
        AjouterChampsOpt(connexion);
        CompleterIni(ini);
        CreerDossiers();

        etape(QStringLiteral("Lecture informations sur la Base"));
        LireEtablissement(connexion);

        auto principale = std::make_unique<FrmPrincipale>();
        principale->setEnabled(false);
        principale->Charger();
        Ecran::afficherAgrandie(*principale);
        principale->setSecurite(niveau);
        sablier.reset();
        splash.reset();
        principale->setEnabled(true);
        return principale;
    } catch (const std::exception& e) {
        const auto* erreur = dynamic_cast<const Erreur*>(&e);
        splash.reset();
        sablier.reset();
        (void)Dialogues::message(nullptr,
                                 QStringLiteral("Erreur (%1) durant le lancement\n%2")
                                     .arg(erreur ? erreur->numero() : 0)
                                     .arg(erreur ? erreur->description() : QString::fromUtf8(e.what())),
                                 kInformation, QMessageBox::Warning);
        return {};
    }
}

int Main()
{
    std::unique_ptr<QLockFile> verrou;
    try {
        verrou = VerrouInstance();
    } catch (const Erreur& e) {
        (void)Dialogues::message(nullptr, e.description(), QStringLiteral("Vantor"), QMessageBox::Warning);
        return 1;
    }
    if (!verrou) {
        Dialogues::information(nullptr, QStringLiteral("Instance déjà lancé"), QStringLiteral("Vantor"));
        return 0;
    }
    // Messages that the logic owes the user are shown as message boxes.
    Avis::definirAfficheur([](const Avis::Message& m) {
        (void)Dialogues::message(QApplication::activeWindow(), m.texte,
                                 m.titre.isEmpty() ? QStringLiteral("Vantor") : m.titre, Dialogues::icone(m.icone));
    });
    {
        InterlocuteurFenetre interlocuteur(nullptr);
        RangerApresArret(interlocuteur);
    }
    Lancement lancement;
    lancement.connexion = [] { return FrmSecurite::identifier().niveau; };
    const auto principale = Demarrer(lancement);
    if (!principale)
        return 0;
    return QApplication::exec();
}

} // namespace Module1
