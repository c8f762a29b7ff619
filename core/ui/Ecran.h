#pragma once

class QWidget;

namespace Ecran {

// Places a top-level window in the middle of the screen's free area.
void centrer(QWidget& fenetre);

} // namespace Ecran
