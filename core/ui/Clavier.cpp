#include "Clavier.h"

#include "Ecran.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const char* const kEntreePropre = "vantorEntreePropre";
const char* const kEchapPropre = "vantorEchapPropre";
const char* const kToutSelectionner = "vantorToutSelectionner";

// A menu, a list dropped from a box, a completion: the keys sent to it are its own, whatever window it opened from.
bool estPopup(const QWidget* fenetre)
{
    return fenetre && (fenetre->windowType() == Qt::Popup || fenetre->windowType() == Qt::ToolTip);
}

// The windows the rules speak for: neither the main window, whose keys are its menus, nor a dialog box, nor a popup.
bool regie(const QWidget* fenetre)
{
    return fenetre && !estPopup(fenetre) && !qobject_cast<const QMainWindow*>(fenetre) &&
           !qobject_cast<const QDialog*>(fenetre) && !qobject_cast<const QDialog*>(fenetre->window());
}

bool estEntree(const QKeyEvent& k)
{
    return (k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter) &&
           (k.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Alt, alone or with Shift, and a key that would type a character.
bool estTexteAlt(const QKeyEvent& k)
{
    const Qt::KeyboardModifiers m = k.modifiers() & ~Qt::KeypadModifier;
    return (m == Qt::AltModifier || m == (Qt::AltModifier | Qt::ShiftModifier)) && !k.text().isEmpty() &&
           k.text().at(0).isPrint();
}

bool estFermeture(const QKeyEvent& k)
{
    return (k.key() == Qt::Key_Escape && k.modifiers() == Qt::NoModifier) ||
           (k.key() == Qt::Key_W && k.modifiers() == Qt::ControlModifier);
}

QString sansEsperluette(QString texte)
{
    return texte.remove(u'&');
}

bool aBoutonQuitter(const QWidget& fenetre)
{
    const auto boutons = fenetre.findChildren<QAbstractButton*>();
    return std::any_of(boutons.begin(), boutons.end(), [](const QAbstractButton* b) {
        return sansEsperluette(b->text()).trimmed() == QLatin1String("Quitter");
    });
}

// The window's button of that access key: enabled, shown, in the window itself (not in one of its popups).
QAbstractButton* boutonDeTouche(const QWidget& fenetre, const QKeyEvent& touche)
{
    const QKeySequence sequence(touche.keyCombination());
    for (QAbstractButton* b : fenetre.findChildren<QAbstractButton*>()) {
        if (b->window() == fenetre.window() && b->isEnabled() && b->isVisible() &&
            QKeySequence::mnemonic(b->text()) == sequence)
            return b;
    }
    return nullptr;
}

class Regle : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        const QEvent::Type type = evenement->type();
        if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !objet->isWidgetType())
            return false;
        auto* touche = static_cast<QKeyEvent*>(evenement);
        auto* w = static_cast<QWidget*>(objet);
        if (estPopup(w->window()))
            return false;
        if (touche->modifiers() == Qt::AltModifier && toucheAcces(w, *touche, type == QEvent::KeyPress))
            return true;
        if (type != QEvent::KeyPress)
            return false;
        // An Alt+letter that no button, menu or shortcut took is a command that does not exist: it types nothing.
        if (estTexteAlt(*touche)) {
            touche->accept();
            return true;
        }
        const bool pris = (estEntree(*touche) && entree(w)) || (estFermeture(*touche) && !touche->isAutoRepeat() &&
                                                                fermer(w, touche->key() == Qt::Key_Escape));
        if (pris)
            touche->accept();
        return pris;
    }

private:
    static bool toucheAcces(QWidget* w, QKeyEvent& touche, bool appui)
    {
        QWidget* fenetre = Clavier::fenetreDe(w);
        QAbstractButton* bouton = regie(fenetre) ? boutonDeTouche(*fenetre, touche) : nullptr;
        if (!bouton)
            return menuPartage(w, touche, appui);
        // Taken on its way to the shortcuts, the key opens no menu of the main window; the press itself then
        // presses the button.
        touche.accept();
        if (appui && !touche.isAutoRepeat())
            bouton->click();
        return true;
    }

    // Two menus of the main window's bar may share a key ("&Fichier", "&Fenêtres"): the key opens the first one
    // each time, where the shortcuts would take turns.
    static bool menuPartage(QWidget* w, QKeyEvent& touche, bool appui)
    {
        auto* principale = qobject_cast<QMainWindow*>(w->window());
        QMenuBar* barre = principale ? principale->menuBar() : nullptr;
        if (!barre || !barre->isVisible())
            return false;
        const QKeySequence sequence(touche.keyCombination());
        QList<QAction*> menus;
        for (QAction* a : barre->actions()) {
            if (a->isVisible() && a->isEnabled() && QKeySequence::mnemonic(a->text()) == sequence)
                menus << a;
        }
        if (menus.size() < 2)
            return false;
        touche.accept();
        if (appui && !touche.isAutoRepeat())
            barre->setActiveAction(menus.constFirst());
        return true;
    }

    static bool entree(QWidget* w)
    {
        if (!qobject_cast<QPushButton*>(w) && !qobject_cast<QToolButton*>(w))
            return false;
        if (w->property(kEntreePropre).toBool() || !w->isEnabled() || !regie(Clavier::fenetreDe(w)))
            return false;
        static_cast<QAbstractButton*>(w)->click();
        return true;
    }

    // The key reaches the window itself when none of its controls used it.
    static bool fermer(QWidget* w, bool echap)
    {
        QWidget* fenetre = w;
        if (auto* sous = qobject_cast<QMdiSubWindow*>(w))
            fenetre = sous->widget();
        if (!fenetre || Clavier::fenetreDe(fenetre) != fenetre || !regie(fenetre))
            return false;
        if ((echap && fenetre->property(kEchapPropre).toBool()) || aBoutonQuitter(*fenetre))
            return false;
        (void)Ecran::fermer(*fenetre);
        return true;
    }
};

// Selects the whole text of a marked box once the focus is in it: the box's own handling of the focus has run by
// then (a masked box moves its cursor to its first blank on Tab).
class Selection : public QObject
{
public:
    explicit Selection(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* nouveau) {
            auto* boite = qobject_cast<QLineEdit*>(nouveau);
            if (!boite || !boite->property(kToutSelectionner).toBool())
                return;
            // A click places the cursor after the focus has come: the selection waits for it.
            if (QGuiApplication::mouseButtons() != Qt::NoButton)
                QTimer::singleShot(0, boite, &QLineEdit::selectAll);
            else
                boite->selectAll();
        });
    }
};

// Holds the keys typed between the command that showed a window of its own and the moment the window system makes
// it the active window: the window system sends them to the window that was active. Once the new window's keyboard
// is in place they reach it, in their order and before any later key, as they would have after a pause.
class Attente : public QObject
{
public:
    explicit Attente(QWidget& fenetre) : QObject(&fenetre), m_fenetre(&fenetre)
    {
        fenetre.installEventFilter(this);
        qApp->installEventFilter(this);
        // A window manager that does not make the window active lets the keys go where it sent them.
        QTimer::singleShot(kDelai, this, [this] { rendre(); });
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        const QEvent::Type type = evenement->type();
        // Its activation gives the window its keyboard: the keys are handed over once that has run, the later ones
        // held till then to keep their order.
        if (objet == m_fenetre && type == QEvent::WindowActivate) {
            prevoirRendu();
            return false;
        }
        // Closed, another window made active, or a click: the keys go where the keyboard is now.
        if ((objet == m_fenetre && type == QEvent::Hide) || type == QEvent::MouseButtonPress ||
            (type == QEvent::WindowActivate && objet != m_fenetre && objet->isWidgetType() &&
             static_cast<QWidget*>(objet)->isWindow())) {
            rendre();
            return false;
        }
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) ||
            !objet->isWidgetType() || m_rendu)
            return false;
        // A key that reaches the window itself, none waiting before it, is where it belongs.
        if (!m_prevu && m_touches.empty() && m_fenetre && m_fenetre->isAncestorOf(static_cast<QWidget*>(objet)))
            return false;
        auto* touche = static_cast<QKeyEvent*>(evenement);
        // No shortcut of the window that had the keyboard: the key is held for the window in front.
        touche->accept();
        if (type != QEvent::ShortcutOverride)
            m_touches.push_back(
                {type, touche->key(), touche->modifiers(), touche->text(), touche->isAutoRepeat(), touche->count()});
        return true;
    }

private:
    struct Touche
    {
        QEvent::Type type;
        int cle;
        Qt::KeyboardModifiers modificateurs;
        QString texte;
        bool repetee;
        int nombre;
    };

    static constexpr int kDelai = 1000;

    void prevoirRendu()
    {
        if (m_prevu)
            return;
        m_prevu = true;
        QMetaObject::invokeMethod(this, &Attente::rendre, Qt::QueuedConnection);
    }

    void rendre()
    {
        if (m_rendu)
            return;
        m_rendu = true;
        qApp->removeEventFilter(this);
        const QPointer<Attente> garde(this);
        for (const Touche& t : std::exchange(m_touches, {})) {
            QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            if (!cible)
                break;
            QKeyEvent touche(t.type, t.cle, t.modificateurs, t.texte, t.repetee, static_cast<quint16>(t.nombre));
            QApplication::sendEvent(cible, &touche);
            if (!garde)
                return;
        }
        deleteLater();
    }

    QPointer<QWidget> m_fenetre;
    std::vector<Touche> m_touches;
    bool m_prevu = false;
    bool m_rendu = false;
};

} // namespace

namespace Clavier {

void attendreFrappe(QWidget& fenetre)
{
    if (!qApp || !fenetre.isWindow() || !fenetre.isVisible() || QApplication::activeWindow() == &fenetre)
        return;
    new Attente(fenetre); // NOLINT(cppcoreguidelines-owning-memory): a child of the window
}

void installer()
{
    static QPointer<Regle> regle;
    if (regle || !qApp)
        return;
    regle = new Regle(qApp);
    qApp->installEventFilter(regle);
}

void entreePropre(QWidget& widget)
{
    widget.setProperty(kEntreePropre, true);
}

void echapPropre(QWidget& fenetre)
{
    fenetre.setProperty(kEchapPropre, true);
}

void toutSelectionner(QLineEdit& boite)
{
    static QPointer<Selection> selection;
    if (!selection && qApp)
        selection = new Selection(qApp);
    boite.setProperty(kToutSelectionner, true);
}

QWidget* fenetreDe(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

} // namespace Clavier
