#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, kept in the resource file of core/ui.
namespace Images {

// Picture 1 to 9 of the shared image list (1 "Ajouter", 3 "Supprimer", 9 "Aide" on the tool windows'
// toolbars); a null icon outside 1..9.
[[nodiscard]] QIcon ImageList2(int numero);

// The program's icon, in several sizes.
[[nodiscard]] QIcon iconeProgramme();
// The text windows' icon.
[[nodiscard]] QIcon iconeTexte();
// The splash window's logo.
[[nodiscard]] QPixmap logo();

} // namespace Images
