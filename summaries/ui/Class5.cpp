/*
 * Owns one Form1 through a QPointer and makes a new one whenever it has been deleted elsewhere.
 * Before showing it, passes it the year, the box count and the entry width.
 */
#include "Class5.h"

#include "Form1.h"
#include "ListeDiagnostics.h"

Class5::Class5() : m_feuille(new Form1) {}

Class5::~Class5()
{
    delete m_feuille.data();
}

Form1& Class5::FeuilleDiag()
{
    // A replacement window starts with an empty sTabDiag, so any list kept by a deleted window is
    // gone.
    if (!m_feuille)
        m_feuille = new Form1;
    return *m_feuille;
}

void Class5::Saisir(const QString& annee)
{
    Form1& f = FeuilleDiag();
    f.sAnnee = annee;
    f.iNbdiag = static_cast<qint16>(ListeDiagnostics::nombre(annee));
    f.iNbCar = static_cast<qint16>(ListeDiagnostics::largeur(annee));
    f.montrer();
}

QString Class5::sTabDiag() const
{
    // Reading does not create a window: with none, the list is empty.
    return m_feuille ? m_feuille->sTabDiag : QString();
}

void Class5::sTabDiag(const QString& liste)
{
    FeuilleDiag().sTabDiag = liste;
}
