#pragma once

#include "Tableau1.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// Text of fixed length N: any value put in is cut to N characters or completed with trailing spaces.
template <int N> class TexteFixe
{
public:
    TexteFixe() : m_texte(N, QLatin1Char(' ')) {}
    TexteFixe(const QString& texte) { *this = texte; }
    TexteFixe& operator=(const QString& texte)
    {
        m_texte = texte.left(N).leftJustified(N, QLatin1Char(' '));
        return *this;
    }
    [[nodiscard]] const QString& texte() const { return m_texte; }
    operator const QString&() const { return m_texte; }
    bool operator==(const TexteFixe&) const = default;

private:
    QString m_texte;
};

// One stay with one of its movements.
struct FicheSM
{
    QString TypeActiv;
    QString NumAdminSejour; // right-aligned in 20
    QString IdSejour;       // right-aligned in 7
    QString Um;             // completed to 4 with trailing spaces
    QString DateEnt;        // "ddmmyyyy" or empty
    QString ModeEnt;
    QString Provenance;
    QString DateSor; // "ddmmyyyy" or empty
    QString ModeSor;
    QString Destination;
    QVariant Opt2; // movement note; does not travel in TableauSM
    QString IdMvt;
};

// Hand-over form of FicheSM: index 0 is not used and is never touched by the converters.
using TableauSM = TableauBornes<QString, 0, 11>;

// Indexes of TableauSM.
namespace IndexSM {
inline constexpr int DateEnt = 1;
inline constexpr int DateSor = 2;
inline constexpr int Destination = 3;
inline constexpr int IdMvt = 4;
inline constexpr int IdSejour = 5;
inline constexpr int ModeEnt = 6;
inline constexpr int ModeSor = 7;
inline constexpr int Provenance = 8;
inline constexpr int TypeActiv = 9;
inline constexpr int Um = 10;
inline constexpr int NumAdminSejour = 11;
} // namespace IndexSM

// One weekly summary as the summary entry window holds it.
struct FicheRHS
{
    QString Catalogue; // "0" CdAM, "1" CCAM version 0, "2" CCAM version 0bis and later
    QString Lundi;     // "dd/mm/yyyy"
    Tableau1<std::uint8_t, 7> Jours{};
    QString DateC; // "dd/mm/yyyy", "ddmmyyyy" or empty
    Tableau1<QString, 3> Code;
    Tableau1<QString, 3> LibCode;
    Tableau1<QString, 20> Diag;
    Tableau1<QString, 20> LibDiag;
    Tableau1<std::int16_t, 12> Tmp{};
    Tableau1<std::uint8_t, 6> Dependance{};
    std::int16_t NbActes = 0;
    Tableau1<QString, 10> Actes;
    Tableau1<QString, 10> LibActes;
    std::uint8_t FauteuilR = 0;
    QString TypeActiv; // activity type of the summary, as the entry window holds it
};

// Grouping result of the summary shown.
struct ResultatGroupage
{
    QString CMC;
    QString GHJ;
    QString CodeRet;
    QString LibCMC;
    QString LibGHJ;
    QString LibCodeRet;
};

// One patient.
struct EnrPatient
{
    QString Nom;
    QString Prenom;
    TexteFixe<20> IdPat;
    QString DateN; // "dd/mm/yyyy", "00/00/0000" when not given
    QString Sexe;
    QString CodeGeo;
    QString Archiver;
};

// Hand-over form of EnrPatient.
using TableauPatient = TableauBornes<QString, 0, 6>;

namespace IndexPatient {
inline constexpr int Nom = 0;
inline constexpr int Prenom = 1;
inline constexpr int DateN = 2;
inline constexpr int Sexe = 3;
inline constexpr int CodeGeo = 4;
inline constexpr int IdPat = 5;
inline constexpr int Archiver = 6;
} // namespace IndexPatient

// Each converter changes only its second argument.
namespace Module6 {

// Indexes 1 to 11; index 0 is left as it is.
void FicheSMVersTableau(const FicheSM& fiche, TableauSM& tableau);
// Opt2 is left as it is.
void TableauVersFicheSM(const TableauSM& tableau, FicheSM& fiche);
// IdPat goes in with all its 20 characters.
void PatientVersTableau(const EnrPatient& patient, TableauPatient& tableau);
// Index 5 is cut or completed to 20 characters.
void TableauVersPatient(const TableauPatient& tableau, EnrPatient& patient);

} // namespace Module6
