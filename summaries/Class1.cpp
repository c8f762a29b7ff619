#include "Class1.h"

#include "Environnement.h"
#include "FenetreResume.h"
#include "ResumesStockes.h"

#include <exception>
#include <optional>

Class1::Class1(Groupage::Interlocuteur& interlocuteur)
    : m_interlocuteur(interlocuteur), m_sFichierIni(Environnement::fichierIni())
{
}

void Class1::ConnAdo(const QString& sChaine)
{
    m_sConnAdo = sChaine;
}

void Class1::Connx(const QString& sChaine)
{
    m_sConnx = sChaine;
}

void Class1::DeclarSM(const TableauSM& sChaine)
{
    Module6::TableauVersFicheSM(sChaine, m_ficheSM);
}

void Class1::Ajouter(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs, int iView,
                     int iMethode)
{
    (void)iView;
    std::optional<Fabrique<FenetreResume>::Nouvelle> nouvelle;
    try {
        nouvelle.emplace(Fabrique<FenetreResume>::creer());
    } catch (const std::exception&) {
        return;
    }
    FenetreResume& feuille = **nouvelle;
    // A step that fails leaves the form as it stands; the user still gets it, with what the others did.
    const auto etape = [](const auto& faire) {
        try {
            faire();
        } catch (const std::exception&) {
        }
    };
    etape([&] { feuille.sKeyPatient(sKeyPatient); });
    etape([&] { feuille.sKeyMvt(sKeyMvt); });
    etape([&] { feuille.sKeyRhs(sKeyRhs); });
    etape([&] { feuille.Connx(m_sConnx); });
    etape([&] { feuille.ConnAdo(m_sConnAdo); });
    etape([&] { feuille.iMethode(static_cast<qint16>(iMethode)); });
    if (iMethode == 1) {
        etape([&] {
            TableauSM tableau;
            Module6::FicheSMVersTableau(m_ficheSM, tableau);
            feuille.DeclarSM(tableau);
        });
    }
    etape([&] { feuille.OuvrirConn(); });
    etape([&] { feuille.RemplirInfosSM(); });
    etape([&] { feuille.RemplirInfos(sKeyRhs, 0); });
    etape([&] { feuille.RemplirCboLundi(iMethode); });
    etape([&] { nouvelle->montrer(); });
}

ResultatImport Class1::Import_Fic_Sejour(QString& Fic_Sej, int iMode, int iMethode, const QString& sAnnee,
                                         const QString& NumAdminSej)
{
    ImportRHS import(m_sConnAdo, m_interlocuteur);
    return import.Import_Fic_Sejour(Fic_Sej, iMode, iMethode, sAnnee, NumAdminSej);
}

void Class1::Supprimer(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs, int& iOK)
{
    ResumesStockes(m_sConnAdo, m_interlocuteur).Supprimer(sKeyPatient, sKeyMvt, sKeyRhs, iOK);
}

void Class1::ModifTypeActiv()
{
    ResumesStockes(m_sConnAdo, m_interlocuteur).ModifTypeActiv();
}
