#pragma once

// Reaching the widgets and actions of a window by their object names, as a user reaches them by sight.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

// The child of that type and object name. A missing one stops the test program with its name: every later
// step would use it.
template <typename T> T* trouver(const QObject& parent, const QString& nom)
{
    T* r = parent.findChild<T*>(nom);
    if (!r)
        qFatal("%s « %s » introuvable", T::staticMetaObject.className(), qPrintable(nom));
    return r;
}

// The action of that object name; for a menu, the action that opens it.
inline QAction* action(const QObject& parent, const QString& nom)
{
    if (const auto* m = parent.findChild<QMenu*>(nom))
        return m->menuAction();
    return trouver<QAction>(parent, nom);
}

// Chooses the menu item or toolbar button of that object name, as a click on it does.
inline void declencher(const QObject& parent, const QString& nom)
{
    action(parent, nom)->trigger();
}

// Closes and deletes every top-level window a test left, so the next test starts with none.
inline void fermerFenetres()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
