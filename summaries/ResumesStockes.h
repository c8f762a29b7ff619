#pragma once

#include "Groupage.h"

#include <QDateTime>
#include <QString>

// Changes to stored weekly summaries outside the entry form's saves: the deletion of one summary, with a backup
// of its week, and the carry-over of a corrected activity type to the later weeks of its movement. Each
// operation opens its own connection to the main database.
class ResumesStockes
{
public:
    ResumesStockes(const QString& connexion, Groupage::Interlocuteur& interlocuteur);

    // The summary key: its week (6 characters) followed by its presence days (7).
    static void DecouperCleRhs(const QString& cle, QString& semaine, QString& jours);

    // Deletes the summary of the movement whose week and presence days the key gives, after saving every summary
    // of that week into a new backup of the work folder. iOK becomes 1 only when a summary was deleted. Every
    // failure is told to the user ("Erreur"); a failure before the backup deletes nothing.
    void Supprimer(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs, int& iOK);

    // Offers to give the later weeks of the same year of the movement the activity type of the summary just
    // saved (the first row of Table2), where they hold another one. Nothing to do when Table2 is empty. Throws
    // Erreur when the database refuses a statement.
    void ModifTypeActiv();

    // The backup's name for a deletion at that moment.
    [[nodiscard]] static QString nomSauvegarde(const QDateTime& moment);

private:
    QString m_connexion;
    Groupage::Interlocuteur& m_interlocuteur;
};
