#pragma once

// Build constants shared by every window and service.
namespace Version {

// The program's title: the caption of the message boxes that have none of their own.
inline constexpr const char* kTitreProgramme = "Vantor";

// Names the current grouping-function folder under "Groupage".
inline constexpr const char* kCommentaire = "Kz34";
// Grouping-function folder of the weeks before 2007.
inline constexpr const char* kDossierAvant2007 = "Kz24";

inline constexpr int kMajeure = 2;
inline constexpr int kMineure = 5;
inline constexpr int kRevision = 1;

// "2.05.01": the form the splash and the about box show.
inline constexpr const char* kTexte = "2.05.01";

} // namespace Version
