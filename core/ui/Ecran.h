#pragma once

class QWidget;

namespace Ecran {

// Places a top-level window in the middle of the screen's free area.
void centrer(QWidget& fenetre);

// Shows a top-level window maximised. Its size is the screen's free area as well, for a desktop whose
// window manager does not maximise (or that has none).
void afficherAgrandie(QWidget& fenetre);

} // namespace Ecran
