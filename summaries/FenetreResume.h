#pragma once

#include "Fabrique.h"
#include "Fiches.h"

#include <QString>

// The weekly summary entry form as the summary service drives it: its keys and connections, the stay and
// movement handed over, then its loading steps in order. Made by the factory that the window library
// installs (Fabrique<FenetreResume>). Each step may throw Erreur; the service goes on with the next one.
class FenetreResume : public FenetreFabriquee
{
public:
    virtual void sKeyPatient(const QString& cle) = 0;
    virtual void sKeyMvt(const QString& cle) = 0;
    // Week and presence days of the summary to show ("" for none).
    virtual void sKeyRhs(const QString& cle) = 0;
    virtual void Connx(const QString& chaine) = 0;
    virtual void ConnAdo(const QString& chaine) = 0;
    // 1 a new week, 2 the correction of the summary shown.
    virtual void iMethode(qint16 methode) = 0;
    // A stay and movement not stored yet, as the stay and movement card hands them over.
    virtual void DeclarSM(const TableauSM& tableau) = 0;
    virtual void OuvrirConn() = 0;
    virtual void RemplirInfosSM() = 0;
    // Loads and shows the stored summary of the week the key starts with; the window loads here.
    virtual void RemplirInfos(const QString& sCle, int iReprise) = 0;
    // Lists the free Mondays of the movement; unless iView is 2, chooses the first one.
    virtual void RemplirCboLundi(int iView) = 0;
    // Whether the list holds a free Monday.
    [[nodiscard]] virtual bool lundiLibre() const = 0;
};
