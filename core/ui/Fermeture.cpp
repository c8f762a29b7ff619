#include "Fermeture.h"

#include "Ecran.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

const char* const kSansQuestion = "vantorFermetureSansQuestion";
const char* const kQuestion = "vantorFermetureQuestion";

// Sees every close of the window before the window does: its frame in the main window closes the window first, and
// stays when the window refuses.
class Garde : public QObject
{
public:
    Garde(QWidget& fenetre, std::function<bool()> accord) : QObject(&fenetre), m_accord(std::move(accord))
    {
        fenetre.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        if (evenement->type() != QEvent::Close || objet != parent())
            return false;
        auto* fenetre = static_cast<QWidget*>(objet);
        if (!montree(*fenetre) || fenetre->property(kSansQuestion).toBool())
            return false;
        // A second request while the question is on screen (the program's end behind a close box) waits for its
        // answer: it closes nothing.
        if (m_enQuestion || !accepter(*fenetre)) {
            evenement->ignore();
            return true;
        }
        return false;
    }

private:
    // A child window reduced in the main window is hidden inside its frame, which still shows it: its work is there.
    static bool montree(const QWidget& fenetre)
    {
        const auto* sous = qobject_cast<const QMdiSubWindow*>(fenetre.parentWidget());
        return fenetre.isVisible() || (sous && sous->isVisible());
    }

    bool accepter(QWidget& fenetre)
    {
        // The window asking is the one in front, so that the user knows which work the question is about.
        if (auto* sous = qobject_cast<QMdiSubWindow*>(fenetre.parentWidget())) {
            if (sous->isMinimized())
                sous->showNormal();
            if (QMdiArea* zone = sous->mdiArea())
                zone->setActiveSubWindow(sous);
        } else {
            fenetre.raise();
            fenetre.activateWindow();
        }
        m_enQuestion = true;
        bool accord = false;
        try {
            accord = m_accord();
        } catch (...) {
            // A question that could not be asked loses nothing: the window stays.
            accord = false;
        }
        m_enQuestion = false;
        if (!accord)
            rendreLaMain(fenetre);
        return accord;
    }

    // The window kept is where the user goes on: in front with its keyboard, after what the closes made before it
    // (the program's end) left to the event loop, a browser brought up to date in front among them.
    static void rendreLaMain(QWidget& fenetre)
    {
        const QPointer<QWidget> focus = fenetre.focusWidget();
        QTimer::singleShot(0, &fenetre, [f = &fenetre, focus] {
            if (auto* sous = qobject_cast<QMdiSubWindow*>(f->parentWidget()); sous && sous->mdiArea())
                sous->mdiArea()->setActiveSubWindow(sous);
            if (focus && f->isAncestorOf(focus))
                focus->setFocus(Qt::OtherFocusReason);
        });
    }

    std::function<bool()> m_accord;
    bool m_enQuestion = false;
};

} // namespace

namespace Fermeture {

void demander(QWidget& fenetre, std::function<bool()> accord)
{
    fenetre.setProperty(kQuestion, true);
    new Garde(fenetre, std::move(accord)); // NOLINT(cppcoreguidelines-owning-memory): a child of the window
}

bool sansQuestion(QWidget& fenetre)
{
    const QPointer<QWidget> garde(&fenetre);
    fenetre.setProperty(kSansQuestion, true);
    const bool ferme = Ecran::fermer(fenetre);
    if (garde)
        garde->setProperty(kSansQuestion, false);
    return ferme;
}

bool fermerSousFenetres(QMdiArea& zone, const QWidget* garder)
{
    // The windows that ask go first: one kept leaves every other window as it was.
    const QList<QMdiSubWindow*> sous = zone.subWindowList();
    for (const bool question : {true, false}) {
        for (QMdiSubWindow* s : sous) {
            if (!s->isVisible() || (garder && (s == garder || s->isAncestorOf(garder))))
                continue;
            if ((s->widget() && s->widget()->property(kQuestion).toBool()) != question)
                continue;
            if (!s->close())
                return false;
        }
    }
    return true;
}

} // namespace Fermeture
