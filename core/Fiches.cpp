#include "Fiches.h"

namespace Module6 {

void FicheSMVersTableau(const FicheSM& f, TableauSM& t)
{
    using namespace IndexSM;
    t[DateEnt] = f.DateEnt;
    t[DateSor] = f.DateSor;
    t[Destination] = f.Destination;
    t[IdMvt] = f.IdMvt;
    t[IdSejour] = f.IdSejour;
    t[ModeEnt] = f.ModeEnt;
    t[ModeSor] = f.ModeSor;
    t[Provenance] = f.Provenance;
    t[TypeActiv] = f.TypeActiv;
    t[Um] = f.Um;
    t[NumAdminSejour] = f.NumAdminSejour;
}

void TableauVersFicheSM(const TableauSM& t, FicheSM& f)
{
    using namespace IndexSM;
    f.DateEnt = t[DateEnt];
    f.DateSor = t[DateSor];
    f.Destination = t[Destination];
    f.IdMvt = t[IdMvt];
    f.IdSejour = t[IdSejour];
    f.ModeEnt = t[ModeEnt];
    f.ModeSor = t[ModeSor];
    f.Provenance = t[Provenance];
    f.TypeActiv = t[TypeActiv];
    f.Um = t[Um];
    f.NumAdminSejour = t[NumAdminSejour];
}

void PatientVersTableau(const EnrPatient& p, TableauPatient& t)
{
    using namespace IndexPatient;
    t[Nom] = p.Nom;
    t[Prenom] = p.Prenom;
    t[DateN] = p.DateN;
    t[Sexe] = p.Sexe;
    t[CodeGeo] = p.CodeGeo;
    t[IdPat] = p.IdPat;
    t[Archiver] = p.Archiver;
}

void TableauVersPatient(const TableauPatient& t, EnrPatient& p)
{
    using namespace IndexPatient;
    p.Nom = t[Nom];
    p.Prenom = t[Prenom];
    p.DateN = t[DateN];
    p.Sexe = t[Sexe];
    p.CodeGeo = t[CodeGeo];
    p.IdPat = t[IdPat];
    p.Archiver = t[Archiver];
}

} // namespace Module6
