/*
 * Converts a stay-and-movement record and a patient record to and from their indexed hand-over
 * arrays. Each record type has one table of index and pointer-to-member pairs, and both converters
 * of that type walk the same table, one reading members and one writing them. Adding a member that
 * travels therefore means adding one row.
 */
#include "Fiches.h"

namespace {

// Which member travels at which index: one table for both directions, so they cannot disagree.
struct PlaceSM
{
    int indice;
    // Pointer to a QString member: f.*p.membre reaches that member of the given object, so only
    // QString members can have a row.
    QString FicheSM::*membre;
};

// Indexes 1 to 11 each appear once; index 0 and Opt2 have no row, which is why the converters
// never touch them.
const PlaceSM kPlacesSM[] = {
    {IndexSM::DateEnt, &FicheSM::DateEnt},
    {IndexSM::DateSor, &FicheSM::DateSor},
    {IndexSM::Destination, &FicheSM::Destination},
    {IndexSM::IdMvt, &FicheSM::IdMvt},
    {IndexSM::IdSejour, &FicheSM::IdSejour},
    {IndexSM::ModeEnt, &FicheSM::ModeEnt},
    {IndexSM::ModeSor, &FicheSM::ModeSor},
    {IndexSM::Provenance, &FicheSM::Provenance},
    {IndexSM::TypeActiv, &FicheSM::TypeActiv},
    {IndexSM::Um, &FicheSM::Um},
    {IndexSM::NumAdminSejour, &FicheSM::NumAdminSejour},
};

struct PlacePatient
{
    int indice;
    QString EnrPatient::*membre;
};

// IdPat, of fixed length, is handled apart.
const PlacePatient kPlacesPatient[] = {
    {IndexPatient::Nom, &EnrPatient::Nom},         {IndexPatient::Prenom, &EnrPatient::Prenom},
    {IndexPatient::DateN, &EnrPatient::DateN},     {IndexPatient::Sexe, &EnrPatient::Sexe},
    {IndexPatient::CodeGeo, &EnrPatient::CodeGeo}, {IndexPatient::Archiver, &EnrPatient::Archiver},
};

} // namespace

namespace Module6 {

void FicheSMVersTableau(const FicheSM& f, TableauSM& t)
{
    for (const PlaceSM& p : kPlacesSM)
        t[p.indice] = f.*p.membre;
}

void TableauVersFicheSM(const TableauSM& t, FicheSM& f)
{
    for (const PlaceSM& p : kPlacesSM)
        f.*p.membre = t[p.indice];
}

void PatientVersTableau(const EnrPatient& e, TableauPatient& t)
{
    for (const PlacePatient& p : kPlacesPatient)
        t[p.indice] = e.*p.membre;
    // IdPat is a TexteFixe<20>, which a QString member pointer cannot point at; its conversion
    // operator hands over the stored text, trailing spaces included.
    t[IndexPatient::IdPat] = e.IdPat;
}

void TableauVersPatient(const TableauPatient& t, EnrPatient& e)
{
    for (const PlacePatient& p : kPlacesPatient)
        e.*p.membre = t[p.indice];
    // The assignment goes through TexteFixe::operator=: "AB" becomes "AB" followed by 18 spaces.
    e.IdPat = t[IndexPatient::IdPat];
}

} // namespace Module6
