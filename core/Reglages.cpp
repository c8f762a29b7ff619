#include "Reglages.h"

#include "Environnement.h"
#include "Ini.h"
#include "Version.h"

#include <QFileInfo>

namespace {

const char* const kVariables[] = {"Actes_Medicaux",        "Codes_Principaux", "Dependances",
                                  "Diagnostics_Associees", "Fauteuil_Roulant", "Temps_Intervenants"};

QString sousDossier(const QString& chemin)
{
    return Environnement::dossierProgramme() + chemin;
}

} // namespace

namespace Reglages {

QString baseParDefaut()
{
    return sousDossier(QStringLiteral("/Bd/Bdio.mdb"));
}

QString cimParDefaut()
{
    return sousDossier(QStringLiteral("/Bd/Cim.mde"));
}

QString dossierGroupage(const QString& fonction)
{
    return sousDossier(QStringLiteral("/Groupage/") + fonction);
}

bool CreerIniDefaut(const QString& fichierIni)
{
    if (QFileInfo::exists(Environnement::trouverFichier(fichierIni)))
        return false;
    using Module6::EcrireIni;
    EcrireIni(fichierIni, "Etablissement", "Etab_Nom", "");
    EcrireIni(fichierIni, "Etablissement", "Finess", "");
    EcrireIni(fichierIni, "Bases", "1", "");
    EcrireIni(fichierIni, "Fichiers", "Cim", cimParDefaut());
    EcrireIni(fichierIni, "Fichiers", "Export", sousDossier("/Export"));
    EcrireIni(fichierIni, "Fichiers", "Sauver", sousDossier("/Sauver"));
    EcrireIni(fichierIni, "Fichiers", "Tables", dossierGroupage(Version::kCommentaire));
    EcrireIni(fichierIni, "Fichiers", "Temp", sousDossier("/Temp"));
    EcrireIni(fichierIni, "Fichiers", "Sql", sousDossier("/Bd/requetes.sql"));
    for (const char* v : kVariables)
        EcrireIni(fichierIni, "Variables", v, "1");
    return true;
}

void MigrerIni(const QString& fichierIni)
{
    using Module6::EcrireIni;
    EcrireIni(fichierIni, "MAJ", "Log", "24");
    if (Module6::LireIni(fichierIni, "MAJ", "Log") != QLatin1String("24"))
        return;
    EcrireIni(fichierIni, "Fichiers", "Tables", dossierGroupage(Version::kDossierAvant2007));
    EcrireIni(fichierIni, "Fichiers", "Tables2007", dossierGroupage(Version::kCommentaire));
    EcrireIni(fichierIni, "MAJ", "Log", "2.5");
}

} // namespace Reglages

namespace Module1 {

void CompleterIni(const QString& fichierIni)
{
    const QString lu = Environnement::fichierIni();
    auto completer = [&](const char* section, const char* cle, const QString& defaut) {
        if (Module6::LireIni(lu, section, cle).trimmed().isEmpty())
            Module6::EcrireIni(fichierIni, section, cle, defaut);
    };
    completer("Fichiers", "Base", Reglages::baseParDefaut());
    completer("Fichiers", "Cim", Reglages::cimParDefaut());
    completer("Fichiers", "Export", sousDossier("/Export"));
    completer("Fichiers", "Tables", Reglages::dossierGroupage(Version::kCommentaire));
    completer("Fichiers", "Temp", sousDossier("/Temp"));
    completer("Fichiers", "Sauver", sousDossier("/Sauver"));
    completer("Fichiers", "Sql", sousDossier("/Bd/Requetes.sql"));
    for (const char* v : kVariables)
        completer("Variables", v, QStringLiteral("1"));
}

} // namespace Module1
