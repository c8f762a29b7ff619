#pragma once

#include "Erreur.h"

#include <functional>
#include <type_traits>
#include <utility>

// A service of a logic library opens its window through an interface that the library declares, deriving
// from FenetreFabriquee; the window library of the folder installs, once at start, the function that makes
// the window (`Fabrique<CartePatient>::installer(...)` in records_ui's installer, called by app/main.cpp and
// by the window tests); logic tests install a recording double. The window belongs to the window layer:
// once shown it lives until the user closes it, outliving the service that opened it.
//
//     Fabrique<CartePatient>::Nouvelle carte = Fabrique<CartePatient>::creer();
//     carte->Mode(1);                        // may throw: the card, not shown, is then dropped
//     carte.montrer();                       // from here the window lives on its own
//
// A service keeps no pointer to its window past the operation that showed it.

// What every window made by a factory offers the service that asked for it.
class FenetreFabriquee
{
public:
    virtual ~FenetreFabriquee() = default;
    // Shows the window (a child of the main window when there is one).
    virtual void montrer() = 0;
    // Drops a window that was never shown, its loading having failed.
    virtual void abandonner() = 0;
};

template <typename Interface, typename... Arguments> class Fabrique
{
    static_assert(std::is_base_of_v<FenetreFabriquee, Interface>, "a window made by a factory is a FenetreFabriquee");

public:
    using Fonction = std::function<Interface*(Arguments...)>;

    // An empty function uninstalls.
    static void installer(Fonction fonction) { fonctionInstallee() = std::move(fonction); }
    [[nodiscard]] static bool installee() { return static_cast<bool>(fonctionInstallee()); }

    // A window just made: dropped when it goes out of scope without having been shown.
    class Nouvelle
    {
    public:
        explicit Nouvelle(Interface* fenetre) : m_fenetre(fenetre) {}
        ~Nouvelle()
        {
            if (m_fenetre && !m_montree)
                m_fenetre->abandonner();
        }
        Nouvelle(Nouvelle&& autre) noexcept
            : m_fenetre(std::exchange(autre.m_fenetre, nullptr)), m_montree(autre.m_montree)
        {
        }
        Nouvelle(const Nouvelle&) = delete;
        Nouvelle& operator=(const Nouvelle&) = delete;
        Nouvelle& operator=(Nouvelle&&) = delete;

        Interface* operator->() const { return m_fenetre; }
        Interface& operator*() const { return *m_fenetre; }
        // Shows the window; the handle can still reach it until the operation ends.
        void montrer()
        {
            m_fenetre->montrer();
            m_montree = true;
        }

    private:
        Interface* m_fenetre;
        bool m_montree = false;
    };

    // A new window. Throws Erreur when no window library has installed its factory (a program run without
    // windows).
    [[nodiscard]] static Nouvelle creer(Arguments... arguments)
    {
        if (!fonctionInstallee())
            throw Erreur(QStringLiteral("Aucune fenêtre n'est disponible pour cette commande."));
        Interface* fenetre = fonctionInstallee()(std::forward<Arguments>(arguments)...);
        if (!fenetre)
            throw Erreur(QStringLiteral("La fenêtre n'a pas pu être créée."));
        return Nouvelle(fenetre);
    }

private:
    static Fonction& fonctionInstallee()
    {
        static Fonction f;
        return f;
    }
};
