/*
 * Shows the updater's message boxes with French button labels, each by one of two paths. When the
 * test hook is on, the box's title, text, icon and button labels are recorded and passed to the
 * optional callback, the box is never shown, and a confirmation takes its answer from a queue.
 * Otherwise a modal QMessageBox runs. One function-local static state holds the hook flag, the
 * queued answers, the records and the callback.
 */
#include "DialoguesSetup.h"

#include <QPushButton>

#include <deque>

namespace {

struct Etat
{
    bool actif = false;
    // Answers for confirmer, taken front first.
    std::deque<bool> reponses;
    std::vector<DialoguesSetup::Vu> vus;
    std::function<void(const DialoguesSetup::Vu&)> rappel;
};

Etat& etat()
{
    static Etat e;
    return e;
}

// Records the box when the hook is on; true when it was recorded (and so not to be shown).
bool enregistrer(const DialoguesSetup::Vu& vu)
{
    Etat& e = etat();
    if (!e.actif)
        return false;
    e.vus.push_back(vu);
    if (e.rappel)
        e.rappel(vu);
    return true;
}

void afficher(QWidget* parent, const QString& texte, const QString& titre, QMessageBox::Icon icone)
{
    // OK is recorded as the only button of these boxes.
    if (enregistrer({titre, texte, icone, {QStringLiteral("OK")}}))
        return;
    QMessageBox boite(icone, titre, texte, QMessageBox::NoButton, parent);
    boite.setDefaultButton(boite.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    boite.exec();
}

} // namespace

namespace DialoguesSetup {

void information(QWidget* parent, const QString& texte, const QString& titre)
{
    afficher(parent, texte, titre, QMessageBox::Information);
}

void erreur(QWidget* parent, const QString& texte, const QString& titre)
{
    afficher(parent, texte, titre, QMessageBox::Critical);
}

void simple(QWidget* parent, const QString& texte, const QString& titre)
{
    afficher(parent, texte, titre, QMessageBox::NoIcon);
}

bool confirmer(QWidget* parent, const QString& texte, const QString& titre)
{
    const QString oui = QStringLiteral("&Oui");
    const QString non = QStringLiteral("&Non");
    // Under the hook, queued answers are used in order and an empty queue answers no; for example,
    // repondre(true) once followed by two confirmations gives true, then false.
    if (enregistrer({titre, texte, QMessageBox::Question, {oui, non}})) {
        Etat& e = etat();
        if (e.reponses.empty())
            return false;
        const bool r = e.reponses.front();
        e.reponses.pop_front();
        return r;
    }
    QMessageBox boite(QMessageBox::Question, titre, texte, QMessageBox::NoButton, parent);
    QPushButton* boutonOui = boite.addButton(oui, QMessageBox::YesRole);
    boite.addButton(non, QMessageBox::NoRole);
    boite.setDefaultButton(boutonOui);
    boite.exec();
    // Any outcome other than a click on Oui returns false.
    return boite.clickedButton() == boutonOui;
}

namespace Test {

void activer()
{
    etat().actif = true;
}

void desactiver()
{
    // Resets everything, the callback included, so the next test starts with the hook off and
    // nothing recorded.
    etat() = Etat{};
}

void repondre(bool oui)
{
    etat().reponses.push_back(oui);
}

void pendant(std::function<void(const Vu&)> rappel)
{
    etat().rappel = std::move(rappel);
}

const std::vector<Vu>& vus()
{
    return etat().vus;
}

QStringList textesVus()
{
    QStringList t;
    for (const Vu& v : etat().vus)
        t << v.texte;
    return t;
}

void effacer()
{
    // Keeps the hook and the callback; only the records and any unused answers are dropped.
    etat().vus.clear();
    etat().reponses.clear();
}

} // namespace Test

} // namespace DialoguesSetup
