#pragma once

// What the parts of the import door share to store its rows: the rows as the parsing leaves them, the lines taken,
// the stays they name, the finishing of a row and the storing of its summary and movement.

#include "DernierVu.h"
#include "ImportRHS.h"
#include "LignesImport.h"
#include "Recodage.h"
#include "RequeteDirecte.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ImportStockage {

using namespace LignesImport;

[[nodiscard]] QString nombre(qint64 n);

// The number a text holds, surrounding blanks ignored; nothing for a blank text or one that holds no number.
[[nodiscard]] std::optional<qint64> lireNombre(QStringView texte);

// The number columns of RHS, as Table2 names them.
inline constexpr int kNombres[] = {Dependance, FauteuilR, Tmp1,     Tmp1 + 1, Tmp1 + 2, Tmp1 + 3,
                                   Tmp1 + 4,   Tmp1 + 5,  Tmp1 + 6, Tmp1 + 7, Tmp1 + 8, Tmp1 + 9,
                                   Tmp1 + 10,  Tmp1 + 11, NbActes,  Catalogue};
[[nodiscard]] bool estNombre(int colonne);

// The 49 columns of RHS a summary is stored with, in the table's order (IdRhs is numbered by the database).
[[nodiscard]] const std::vector<int>& colonnesRhs();
[[nodiscard]] QString listeColonnes(const std::vector<int>& colonnes);
// n question marks, separated by commas.
[[nodiscard]] QString marques(std::size_t n);
[[nodiscard]] qint64 compter(const Base::Connexion& c, const QString& sql);

// The catalogue code of a parsed row from its format and week (WWYYYY), as the stored summaries hold it: other
// formats keep their text.
[[nodiscard]] QString catalogueDe(QStringView format, QStringView numSem);

// Whether a stay whose lines give it the type plutot takes it over que: a type whose movements carry dates over one
// whose movements carry none, the lines of that type bringing dates that the other would take away; then the greater.
[[nodiscard]] bool prevaut(QStringView plutot, QStringView que);

// The movement key of a row as the stay card gives it: the stay and the unit, then the movement's fields when the
// activity type that decides the key carries them (datee), blanks otherwise.
[[nodiscard]] QString cleDe(const Rangee& r, const QString& ligne, bool datee);

// A line a block took: its index in the door's file, the block, and the acts' length the judging kept.
struct Prise
{
    quint32 indice;
    qint32 longueurActes;
    Bloc bloc;
};

// The row of a line taken, cut as its block cuts it, its acts as the judging kept them.
[[nodiscard]] Rangee couper(const QString& ligne, const Prise& p);

// A stay number and identifier that lines of the file carry together (the key of its map, cleDePaire), and the
// stay of the database they name.
struct SejourBase;
struct PaireFichier
{
    // The activity type of its lines taken that prevails (prevaut).
    QString type;
    // None: motif says why its lines are left out.
    SejourBase* sejour = nullptr;
    QString motif;
    // One of its lines was stored.
    bool trouvee = false;
};

// The activity types the stays take, one text each however many stays take it: a file names a few types for a
// great many stays. Past a few, other values get their own copy.
class TypesActivite
{
public:
    QString operator()(QStringView type);

private:
    std::vector<QString> m_types;
};

[[nodiscard]] QString cleDePaire(QStringView idSejour, QStringView idPatient);
// The stay number and the identifier of a pair's key.
[[nodiscard]] std::pair<QStringView, QStringView> partiesDePaire(const QString& cle);

// A line kept until the other stays are stored.
struct Differee
{
    QString ligne;
    Prise prise;
    qint64 numero;
    PaireFichier* paire;
};

// A stay of the database that lines of the file name. The file gives it the activity type of its lines that prevails
// (prevaut; when one of its weeks is stored), and its lines are keyed from that type, as the stay card keys its
// movements.
struct SejourBase
{
    QString idSejour;
    QString typeStocke;
    QString type;
    // Its movements' keys as the engine's NOCASE compares them.
    QStringList mouvements;
    // Keys with the movement's fields, without them, or not known until the stay's movements take the keys of
    // its new type: its lines then wait.
    enum class Cles { Datees, SansDates, Changees } cles = Cles::Datees;
    std::vector<Differee> differees;
    // One of its lines was stored; one of them has a type of the other kind than the stay's (its week then takes the
    // stay's type).
    bool stocke = false;
    bool autreSorte = false;

    [[nodiscard]] bool contient(const QString& cle) const;
};

inline const QString kSejourAbsent = QStringLiteral("séjour absent de la base.");
inline const QString kSemaineEnregistree = QStringLiteral("semaine déjà enregistrée dans la base pour ce mouvement.");
inline const QString kZoneVide = QStringLiteral("   ");

} // namespace ImportStockage

// Finishes a row as it is stored: the act catalogue, the movement key, one blank for no act, the recoded acts, and
// a blank reserved zone (nothing is kept there). The row's views then point into these buffers, until the next row.
class ImportRHS::Finition
{
public:
    explicit Finition(const Recodage::RecodageImport& recodage) : m_recodage(recodage) {}

    void finir(ImportStockage::Rangee& r, const QString& idMvt, bool datee);

private:
    const Recodage::RecodageImport& m_recodage;
    QString m_catalogue;
    QString m_idMvt;
    QString m_actes;
};

// Stores matched rows one at a time: the summary through the unique key of its movement and week, its movement
// once, and the activity type each stay will take. A row whose week is stored already is told apart from the same
// week twice in the file by the summary that holds the key: stored before this import or by it.
class ImportRHS::Stockage
{
public:
    enum class Issue { Stocke, Refuse, DejaStocke };

    Stockage(ImportRHS& porte, bool parSejour);

    // Room for the rows to come, taken once rather than grown by copies.
    void prevoir(std::size_t lignes) { m_stockes.reserve(lignes); }

    // typeSejour: the activity type the row gives its stay.
    Issue stocker(const ImportStockage::Rangee& r, qint64 numero, QStringView typeSejour);

    // The stays take the activity types their rows gave: updated by stay, inserted by patient (a stay that exists
    // already keeps its row, its activity type included).
    void ecrireSejours(const QString& NumAdminSej);

    Bilan bilan;

private:
    // The insert met the key of a stored summary: one stored by this import is the same week twice in the file
    // (the first one stays, the second is refused and named); one stored before was taken out.
    Issue dejaPris(const ImportStockage::Rangee& r, qint64 numero);

    struct Sejour
    {
        QString idPatient;
        QString idSejour;
        QString type;
    };

    ImportRHS& m_porte;
    const Base::Connexion& m_c;
    bool m_parSejour;
    RequeteDirecte m_resume;
    RequeteDirecte m_mouvement;
    RequeteDirecte m_cle;
    // The largest summary number before this import: a key held by a larger one was stored by it.
    qint64 m_avant;
    // The summaries this import stored, in the order of their numbers, with their line in the user's file.
    std::vector<std::pair<qint64, qint64>> m_stockes;
    ImportStockage::TypesActivite m_types;
    std::array<qint64, ImportStockage::NbColonnes> m_nombres{};
    std::map<QString, Sejour> m_sejours;
    DernierVu<2> m_sejourVu;
    std::map<QString, Sejour>::iterator m_sejour;
    QSet<QString> m_mouvements;
    DernierVu<1> m_mouvementVu;
};
