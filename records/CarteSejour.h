#pragma once

#include "Fabrique.h"

#include <QString>
#include <QStringList>

// The stay and movement card as the stay service drives it, made by the factory that the window library
// installs (Fabrique<CarteSejour>): its keys and connection strings, its view, its lists, then the display of the
// stay and movement. A card is shown by the service once filled, never before. Each member may throw Erreur.
class CarteSejour : public FenetreFabriquee
{
public:
    // The card's reading connection; an empty string is told to the user and kept all the same.
    virtual void Connection(const QString& vConn) = 0;
    virtual void ConnectionADO(const QString& vConn) = 0;
    virtual void ClePatient(const QString& sChaine) = 0;
    virtual void CleAdmSejour(const QString& sChaine) = 0;
    virtual void CleSejour(const QString& sChaine) = 0;
    virtual void CleMvt(const QString& sChaine) = 0;
    // 0 a new stay or movement, 1 the correction of a stored one.
    virtual void iView(qint16 iType) = 0;
    // Keeps what the card shows as the stored values that a correction compares and replaces.
    virtual void Definir_Struct() = 0;
    // The patient, the stay, then the movement: iReprise 0 the movement CleMvt (its exit part only with iNiveau 0),
    // 1 a movement following CleMvt, anything else none.
    virtual void RemplirInfos(int iNiveau, int iReprise) = 0;
    // One code list from the keys and labels of a section of Cfg_Mvt.ini (index 0 not used).
    virtual void RemplirCombo(const QStringList& vCles, const QStringList& vValeurs, const QString& vCboNom) = 0;
    virtual void RemplirUm() = 0;
};
