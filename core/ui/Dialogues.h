#pragma once

#include "Icone.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// Message boxes, input boxes and file dialogs of every window go through here. A test switches on the
// hook: nothing is shown, each call takes the next queued answer and is recorded.
namespace Dialogues {

[[nodiscard]] QMessageBox::StandardButton message(QWidget* parent, const QString& texte, const QString& titre,
                                                  QMessageBox::Icon icone = QMessageBox::Information,
                                                  QMessageBox::StandardButtons boutons = QMessageBox::Ok,
                                                  QMessageBox::StandardButton defaut = QMessageBox::NoButton);

// The box message() shows, not shown yet: never narrower than its title, which the title bar would cut.
[[nodiscard]] std::unique_ptr<QMessageBox> boiteMessage(QWidget* parent, const QString& texte, const QString& titre,
                                                        QMessageBox::Icon icone, QMessageBox::StandardButtons boutons,
                                                        QMessageBox::StandardButton defaut);

// The message box's icon for the icon logic gave a message.
[[nodiscard]] QMessageBox::Icon icone(Icone icone);

// Shows an information message with an OK button (the most common box of the program).
void information(QWidget* parent, const QString& texte, const QString& titre = QStringLiteral("Information"));

// The typed text, or "" when cancelled.
[[nodiscard]] QString saisie(QWidget* parent, const QString& invite, const QString& titre, const QString& defaut = {});

// A file name, or "" when cancelled. Filter in Qt's form ("Bases (*.mdb);;Tous (*)").
[[nodiscard]] QString fichierOuvrir(QWidget* parent, const QString& titre, const QString& dossier,
                                    const QString& filtre = {});
[[nodiscard]] QString fichierEnregistrer(QWidget* parent, const QString& titre, const QString& dossier,
                                         const QString& filtre = {});

// The file dialog the two above show (Qt's own, sizes and dates in the program's French locale), not shown yet.
[[nodiscard]] std::unique_ptr<QFileDialog> dialogueFichier(QWidget* parent, const QString& titre,
                                                           const QString& dossier, const QString& filtre,
                                                           QFileDialog::AcceptMode mode);

// Test hook.
struct Vu
{
    enum class Genre { Message, Saisie, Fichier };
    Genre genre;
    QString titre;
    QString texte;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    // A message box's buttons and default button.
    QMessageBox::StandardButtons boutons = QMessageBox::NoButton;
    QMessageBox::StandardButton defaut = QMessageBox::NoButton;
    // The common file dialog's filter and the entry preset when it opened (from 1).
    QString filtre = QString();
    int indexFiltre = 0;
};

namespace Test {
void activer();
void desactiver();
[[nodiscard]] bool actif();
// The next message box answers this button; without one it answers its default, else its first button.
void repondre(QMessageBox::StandardButton b);
// The next input box or file dialog answers this text ("" is a cancel).
void repondreTexte(const QString& t);
// The next common file dialog (Cdlg) closes on this filter entry (from 1); without one, on its preset entry.
void repondreFiltre(int entree);
// For Cdlg: notes the filter and the preset entry of the file dialog just recorded and gives the entry chosen.
[[nodiscard]] int filtreChoisi(const QString& filtre, int preset);
[[nodiscard]] const std::vector<Vu>& vus();
[[nodiscard]] QStringList textesVus();
// Runs at each message box, input box or file dialog, as it would show: what the window holds at that moment.
void auPassage(std::function<void()> f);
void effacer();
} // namespace Test

} // namespace Dialogues
