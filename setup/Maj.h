#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// The rules of the updater: its settings, the start checks of the folder dialog, the check of the folder
// chosen, and the installation itself. The windows only show what comes back.
namespace Maj {

// The application's title, and the title of the updater's own messages.
[[nodiscard]] QString titre();

// Section NEWPACK of setup.ini, with the defaults of missing keys; a key present with an empty value
// reads as empty.
struct Reglages
{
    QString titrefen = titre();
    QString typInst = QStringLiteral("1");
    QString repInst;
    QString nomExe;
    QString nomProd;
    QString msgFin;

    [[nodiscard]] bool installation() const { return typInst == QLatin1String("0"); }
};

// setup.ini of the updater's own folder, whatever the case of its name.
[[nodiscard]] Reglages lireReglages(const QString& dossierPropre);

// In the temporary folder, so that an update on a read-only medium is locked too.
[[nodiscard]] QString cheminVerrou();
// The lock held while the updater runs; empty when another running instance holds it. A lock left by a
// run that ended without releasing it is taken over.
[[nodiscard]] std::unique_ptr<QLockFile> VerrouInstance(const QString& chemin = cheminVerrou());

// The folder the dialog opens on, when the settings give a valid one.
struct Depart
{
    // repInst when valid, else empty (the dialog then stays on the current folder).
    QString dossier;
    // A message to show before the dialog opens, or "".
    QString erreur;
};
// In installation mode, creates repInst with its missing parents.
[[nodiscard]] Depart preparer(const Reglages& reglages);

// "" when the folder is accepted, else the message to show (settings read again).
[[nodiscard]] QString refus(const QString& dossierPropre, const QString& cible);

// The messages the installation owes the user as it goes; the windows show them, tests record them.
class Interlocuteur
{
public:
    virtual ~Interlocuteur() = default;
    virtual void message(const QString& texte, const QString& titre) = 0;
};

struct Resultat
{
    // What failed, in the user's words; empty after a complete success.
    QStringList echecs;
    // A *.kdl file lies beside the updater: modules of another product still wait for their update.
    bool modulesEnAttente = false;
    // The closing text: msgFin after a complete success, else what failed.
    QString texteFin;
};

// Extracts maj.cmp into the target with its folders; when dll.cmp exists, extracts it into the target's
// lib/ without folders and registers the libraries that regdll.lst names.
[[nodiscard]] Resultat Installer(const QString& dossierPropre, const QString& cible, Interlocuteur& interlocuteur);

// Makes the version links of one library of dossierLib. Only a plain file name among those just extracted
// is taken, and only when the file is an ELF shared library; then ldconfig makes the links in that folder
// alone. A failure is told ("Impossible d'enregistrer …") and returns false.
bool EnregistrerDll(const QString& dossierLib, const QString& nom, const QStringList& extraits,
                    Interlocuteur& interlocuteur);

} // namespace Maj
