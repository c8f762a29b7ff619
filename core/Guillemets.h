#pragma once

#include <QString>

// Apostrophes and double quotes, which names and searches refuse, and the warning the user gets for them.
namespace Guillemets {

inline const QString kMessage = QStringLiteral("Les caractères (' ou \") ne sont pas admis");

[[nodiscard]] inline bool present(const QString& texte)
{
    return texte.contains(u'\'') || texte.contains(u'"');
}

} // namespace Guillemets
