#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

// The fixed-width RHS lines: the ungrouped LigneRHS (M01 to M04) and the grouped line, a 12-character
// EnteteGroupage followed by a whole LigneRHS (M11 to M14, MB4 on reading). Every layout is one table of
// fields read by one reader and written by one writer, so the builder, the grouping bridge and the
// imports and exports cannot disagree on a column.
namespace FormatsRHS {

enum class Format { M01, M02, M03, M04 };

enum class Alignement { Gauche, Droite };

// Every field any layout holds. Repeated fields are consecutive: Diag1 + i, Tmp1 + i, Acte1 + i.
enum Champ : int {
    Finess,
    NVF,
    IdSejour,
    TypeActiv,
    Identifiant,
    DateN,
    Sexe,
    CodeGeo,
    DateEnt,
    ModeEnt,
    Provenance,
    DateSor,
    ModeSor,
    Destination,
    NumSem,
    Jours,
    Um,
    DateC,
    CodeP,
    CodeM,
    CodeE,
    Diag1,
    ZoneReservee = Diag1 + 20,
    Dependance,
    FauteuilR,
    Tmp1,
    NbActes = Tmp1 + 12,
    Acte1,
    VClassif = Acte1 + 10,
    Cmc,
    Ghj,
    CodeRet,
    NVFGrp,
    NbChamps
};

inline constexpr int kMaxActes = 10;
inline constexpr int kLongueurEntete = 12;

// One field of a layout; positions count from 1 in the line the layout describes.
struct Definition
{
    Champ champ;
    int position;
    int largeur;
    Alignement alignement;
};

struct Disposition
{
    Format format;
    QString code;       // "M01"
    QString codeGroupe; // "M11"
    int largeurCode;    // one main code or diagnosis
    int largeurActe;
    int nbDiag;
    // Every field in line order, the ten act slots last; a line holds NbActes of those slots.
    std::vector<Definition> champs;

    // Length of a line without its acts, and with n acts.
    [[nodiscard]] int longueurSansActes() const;
    [[nodiscard]] int longueur(int nbActes) const { return longueurSansActes() + nbActes * largeurActe; }
    // The field's definition, or null when the layout has no such field.
    [[nodiscard]] const Definition* definition(Champ c) const;

    std::array<int, NbChamps> rangs; // rank of each field in champs, -1 when absent
};

[[nodiscard]] const Disposition& disposition(Format f);
// EnteteGroupage: VClassif to NVFGrp, positions 1 to 12.
[[nodiscard]] const std::vector<Definition>& entete();

// The field's name as messages show it ("Um", "Diag3", "Acte2").
[[nodiscard]] QString nomChamp(Champ c);

// "M01" to "M04", and "MA4" (inner code of an MB4 line) read as M04.
[[nodiscard]] std::optional<Format> formatDeCode(QStringView code);

// Format chosen by the line builder for a week-year and an act catalogue.
[[nodiscard]] Format formatConstruction(int annee, int catalogue);
// Format of a line of an ungrouped or grouped export.
[[nodiscard]] Format formatExport(int annee, int catalogue);

// Which pairs of codes make a grouped line: the ungrouping copy takes M1 or MB at 10 with M0 or MA at
// 22; the file-type test of an import takes only M1 with M0 and MB with MA.
enum class Paires { Toutes, Assorties };
[[nodiscard]] bool estGroupee(QStringView ligne, Paires paires = Paires::Toutes);

// Values of a line's fields, indexed by Champ; a value shorter than its field is padded by the writer.
using Valeurs = std::array<QString, NbChamps>;

// A line carries the movement fields (DateEnt to Destination, positions 55 to 74) only for the activity types
// "1" and "5"; for any other type they are blank.
[[nodiscard]] bool porteMouvement(QStringView typeActiv);

// The movement key IdMvt, the 31 characters a summary line carries for its movement: IdSejour as at 13-19
// (right-aligned in 7), Um as at 88-91 (left-aligned in 4), then the movement part as at 55-74 when the
// activity type carries it, 20 blanks otherwise. The stay card, the line builder, the import and the test
// data all build it here, so a movement and its summaries always meet. Never trimmed. Throws Erreur naming
// the field when a value does not fit its width.
[[nodiscard]] QString cleMouvement(const Valeurs& valeurs);
// The same key from the three parts as a line holds them (7, 4 and 20 characters), each placed in its width.
[[nodiscard]] QString cleMouvement(QStringView idSejour, QStringView um, QStringView partieMouvement);

// Writes an ungrouped line. NVF comes from the format; NbActes ("00" to "10") gives the number of act
// slots written. Throws Erreur naming the field when a value does not fit its width or holds a control
// character, or when an act stands beyond NbActes: never a shifted or short line.
[[nodiscard]] QString ecrire(Format f, const Valeurs& valeurs);
// Writes EnteteGroupage followed by the ungrouped line; NVFGrp comes from the format.
[[nodiscard]] QString ecrireGroupee(Format f, const Valeurs& valeurs);

// A line that was read: its fields are views into its text.
class LigneLue
{
public:
    [[nodiscard]] const QString& texte() const { return m_texte; }
    [[nodiscard]] Format format() const { return m_format; }
    [[nodiscard]] bool groupee() const { return m_groupee; }
    [[nodiscard]] int nbActes() const { return m_nbActes; }
    // The field as it stands, padding included; empty for a field the line does not hold.
    [[nodiscard]] QStringView champ(Champ c) const;
    [[nodiscard]] Valeurs valeurs() const;

private:
    friend std::optional<LigneLue> lire(const QString& ligne, QString* erreur);
    QString m_texte;
    Format m_format = Format::M01;
    bool m_groupee = false;
    int m_nbActes = 0;
};

// Reads an ungrouped or grouped line (any of the four pairs of codes). Empty, with a French message in
// *erreur, when the format code is unknown, the act count unreadable or the line too short; anything
// after the last act must be blank.
[[nodiscard]] std::optional<LigneLue> lire(const QString& ligne, QString* erreur = nullptr);

} // namespace FormatsRHS
