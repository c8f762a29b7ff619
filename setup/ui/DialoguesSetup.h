#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// The updater's message boxes. A test switches on the hook: nothing is shown, each box is recorded and
// takes the next queued answer.
namespace DialoguesSetup {

// An information box ("Information" unless titled otherwise) with its OK button.
void information(QWidget* parent, const QString& texte, const QString& titre = QStringLiteral("Information"));
// An error box with its OK button.
void erreur(QWidget* parent, const QString& texte, const QString& titre = QStringLiteral("Erreur"));
// A plain box without icon, with its OK button.
void simple(QWidget* parent, const QString& texte, const QString& titre);
// A confirmation with the buttons "&Oui" and "&Non"; true for "&Oui".
[[nodiscard]] bool confirmer(QWidget* parent, const QString& texte,
                             const QString& titre = QStringLiteral("Confirmation"));

struct Vu
{
    QString titre;
    QString texte;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QStringList boutons;
};

namespace Test {
void activer();
void desactiver();
// The next confirmation answers this ("&Oui" for true); without one it answers "&Non".
void repondre(bool oui);
// Called as each box would be shown, so a test sees what the windows hold at that moment.
void pendant(std::function<void(const Vu&)> rappel);
[[nodiscard]] const std::vector<Vu>& vus();
[[nodiscard]] QStringList textesVus();
void effacer();
} // namespace Test

} // namespace DialoguesSetup
