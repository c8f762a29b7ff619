#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The common file dialog shared by the main window's file commands and the merge window. Its settings
// stay from one use to the next: each user sets what it needs, and nobody clears the file name, so the
// dialog opens on the name last chosen in any of them.
class Cdlg
{
public:
    // Flag: ask before replacing an existing file (not set: replace without asking).
    static constexpr int kConfirmerRemplacement = 0x2;
    // Flag: no read-only check box (Qt's dialog has none anyway).
    static constexpr int kCacherLectureSeule = 0x4;

    static inline const QString kFiltreDefaut =
        QStringLiteral("Texte (*.txt)|*.txt|Délimité (*.csv)|*.csv|Tous (*.*)|*.*");

    QString titre;
    // "label|pattern|label|pattern…"; several patterns of one entry are separated by ";".
    QString filtre = kFiltreDefaut;
    // Entry of the filter, from 1: preselected when the dialog opens, the one chosen when it closes.
    int indexFiltre = 1;
    int drapeaux = 0;
    QString nomFichier;
    // Extension, without its dot, given to a chosen name that has none ("" gives none).
    QString extensionDefaut;

    // Shows the dialog; false when cancelled (the file name then stays as it was).
    bool ouvrir(QWidget* parent);
    bool enregistrer(QWidget* parent);

    // The filter's entries in Qt's form "label (patterns)". A pattern "*.*" becomes "*" (every file, as
    // the pattern means on the systems the filters come from).
    [[nodiscard]] static QStringList entreesQt(const QString& filtre);

private:
    bool afficher(QWidget* parent, bool enregistrement);
};

// The program's one shared dialog.
[[nodiscard]] Cdlg& CDLG();
