#pragma once

// The icon of a message that logic hands to the window layer (Avis, Groupage::Interlocuteur): one set for
// both, which the window layer turns into the message box's own icon.
enum class Icone { Aucune, Information, Exclamation, Question };
