#pragma once

#include <QString>

#include <concepts>
#include <functional>
#include <type_traits>

// Hands a file to the desktop without waiting for it: "open" shows it with the application the desktop
// associates with it, "print" sends an HTML page to the print queue. When nothing takes the file, the user is
// told so (a message naming the file, so that it can be opened by hand). Tests replace the hand-over to see
// what would have been shown.
namespace Shell {

inline const QString kOuvrir = QStringLiteral("open");
inline const QString kImprimer = QStringLiteral("print");

// Hands the file over with the verb "open" or "print"; any other verb is taken as "open". Returns at once;
// false, once the user has been told, when nothing took the file.
bool executer(const QString& verbe, const QString& chemin);
// The same without telling the user: for a caller that shows the file another way when nothing takes it.
[[nodiscard]] bool confier(const QString& verbe, const QString& chemin);
bool ouvrir(const QString& chemin);
bool imprimer(const QString& chemin);

// The message given when nothing took the file.
[[nodiscard]] QString messageEchec(const QString& verbe, const QString& chemin);

// A hand-over (verb, absolute path): true when something took the file.
using Executant = std::function<bool(const QString& verbe, const QString& chemin)>;

// Replaces the hand-over for tests; an empty function restores the desktop.
void remplacer(Executant executant);
// The replacement in place (empty when files reach the desktop), so that a test can put it back.
[[nodiscard]] Executant remplacement();
// A replacement that only records what it is given: the file counts as taken.
template <typename F>
requires std::invocable<F&, const QString&, const QString&> &&
    std::is_void_v<std::invoke_result_t<F&, const QString&, const QString&>>
void remplacer(F f)
{
    remplacer(Executant([f = std::move(f)](const QString& verbe, const QString& chemin) mutable {
        f(verbe, chemin);
        return true;
    }));
}

// The desktop hand-over, set by the window layer at start; without one, files are shown by the desktop's
// opener and "print" shows the page.
void definirBureau(Executant executant);

} // namespace Shell
