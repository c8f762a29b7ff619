#include "Class1.h"

#include "Base.h"
#include "BaseCatalogue.h"
#include "Environnement.h"
#include "ExportRHS.h"
#include "FenetreResume.h"
#include "RegroupementRHS.h"
#include "ResumesStockes.h"

#include <QDir>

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

bool Class1::Ajouter(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs, int iView,
                     int iMethode, const std::function<void()>& avantMontrer)
{
    (void)iView;
    std::optional<Fabrique<FenetreResume>::Nouvelle> nouvelle;
    try {
        nouvelle.emplace(Fabrique<FenetreResume>::creer());
    } catch (const std::exception&) {
        return false;
    }
    FenetreResume& feuille = **nouvelle;
    // A step that fails leaves the form as it stands; the user still gets it, with what the others did.
    const auto etape = [](const auto& faire) {
        try {
            faire();
            return true;
        } catch (const std::exception&) {
            return false;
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
    // A new week needs a free Monday: a form without one would take the codes typed next into boxes of no week.
    // One whose list could not be filled still opens, and its save tells why.
    if (etape([&] { feuille.RemplirCboLundi(iMethode); }) && iMethode == 1 && !feuille.lundiLibre()) {
        m_interlocuteur.message(QStringLiteral("Construction impossible!!\r\nAucun Lundi disponible"),
                                QStringLiteral("Information"), Icone::Information);
        return false;
    }
    if (avantMontrer)
        avantMontrer();
    etape([&] { nouvelle->montrer(); });
    return true;
}

void Class1::OuvrirConnexion()
{
    if (!m_connexion)
        m_connexion = std::make_unique<Base::Connexion>(m_sConnAdo);
}

bool Class1::TableAbsente(const QString& table) const
{
    return !m_connexion || !BaseCatalogue::tableExiste(*m_connexion, table);
}

void Class1::Exporter(const QString& sFichier, const QString& sDir, qint32& NbEcrit, const QString& sDtDeb,
                      const QString& sDtFin, int iFormat, int iFmt_Grp, ExportRHS::NonExportes& nonExportes,
                      LotFichiers* lot)
{
    NbEcrit = 0;
    nonExportes.clear();
    OuvrirConnexion();
    // The connection goes with the operation, whatever its end.
    struct Fermeture
    {
        std::unique_ptr<Base::Connexion>& connexion;
        ~Fermeture() { connexion.reset(); }
    } fermeture{m_connexion};
    ExportRHS::Bilan bilan =
        ExportRHS(*m_connexion).Exporter(QDir(sDir).filePath(sFichier), sDtDeb, sDtFin, iFormat, iFmt_Grp, lot);
    NbEcrit = bilan.ecrits;
    nonExportes = std::move(bilan.nonExportes);
    // The work tables are scratch: a failure to drop one does not undo the file.
    QStringList tables = {QStringLiteral("Table2"), QStringLiteral("Table3")};
    if (sDtDeb.isEmpty())
        tables.prepend(QStringLiteral("Table1"));
    for (const QString& table : tables) {
        try {
            if (!TableAbsente(table))
                m_connexion->executer(QStringLiteral("DROP TABLE ") + Base::identifiant(table));
        } catch (const Erreur&) {
        }
    }
}

void Class1::Importer(const QString& sFichier, const QString& sDir, Groupage::Interlocuteur& interlocuteur)
{
    // The database is open before the file is read, as for every reader of a file the user picks: the file cannot
    // be the database (its lines read as summaries), and is refused as such. A database that cannot be opened is
    // told by the storing.
    std::optional<Base::Connexion> base;
    try {
        base.emplace(m_sConnAdo);
    } catch (const Erreur&) {
    }
    RegroupementRHS(interlocuteur).Importer(sFichier, sDir, [&](const QString& fichier, const OrigineLignes& origine) {
        QString fic = fichier;
        // The storing asks its questions (the FINESS one) of the import's interlocutor.
        ImportRHS porte(m_sConnAdo, interlocuteur);
        porte.origine(origine);
        return porte.Import_Fic_Sejour(fic, 0, 3, {}, {});
    });
}

void Class1::Import_Merge(QString& sFicIn, qint16 iPosition, const QString& dossierJournal)
{
    RegroupementRHS(m_interlocuteur).Import_Merge(sFicIn, iPosition, dossierJournal);
}

ResultatImport Class1::Import_Fic_Sejour(QString& Fic_Sej, int iMode, int iMethode, const QString& sAnnee,
                                         const QString& NumAdminSej, bool sejourNouveau)
{
    ImportRHS import(m_sConnAdo, m_interlocuteur);
    return import.Import_Fic_Sejour(Fic_Sej, iMode, iMethode, sAnnee, NumAdminSej, sejourNouveau);
}

void Class1::Supprimer(const QString& sKeyPatient, const QString& sKeyMvt, const QString& sKeyRhs, int& iOK)
{
    ResumesStockes(m_sConnAdo, m_interlocuteur).Supprimer(sKeyPatient, sKeyMvt, sKeyRhs, iOK);
}

void Class1::ModifTypeActiv()
{
    ResumesStockes(m_sConnAdo, m_interlocuteur).ModifTypeActiv();
}
