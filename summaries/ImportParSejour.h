#pragma once

#include "ImportStockage.h"
#include "TypeEtSemaines.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// The storing of a file by stay, row after row as the last pass cuts them: a row is stored when a stay of its number
// has its administrative stay number; a line whose stay is not there, or whose week is, is left out and named. The
// rows are keyed as the stay card keys their movements, from the activity type the file gives the stay; a stay
// whose new type changes whether its keys carry dates has its lines kept until the others are stored, then its
// movements and summaries take the keys of that type, as the card gives them, and its lines are stored under them.
// A stay's weeks follow its type: those of the other kind take it. The report's counts are kept as the rows go, and
// the stays whose type the file changed are named with what that took with it.
class ImportRHS::ParSejour
{
public:
    ParSejour(ImportRHS& porte, std::map<QString, ImportStockage::PaireFichier>& paires, std::size_t lignes,
              const Recodage::RecodageImport& recodage);

    // A row of the file as the last pass cut it, unfinished; its views point into the line.
    void ligne(ImportStockage::Rangee& r, const QString& texte, const ImportStockage::Prise& p, qint64 numero);

    // The stays whose keys change, then their weeks' types and the stays' own; the report's section of the storing.
    Bilan terminer(QStringList& rapport);

private:
    // What a stay's new type took with it: the values of its movements, the types of its weeks.
    struct Changement
    {
        std::vector<TypeEtSemaines::Mouvement> effaces;
        std::vector<TypeEtSemaines::SemaineRetypee> semaines;
    };

    // Each stay number and identifier of the file looked up once: the stay it names, its activity type, its
    // movements.
    void apparier();
    // Its movements' keys (those without an entry date apart for a type 1 or 5), and the units they are of when
    // asked.
    void lireMouvements(ImportStockage::SejourBase& s, QSet<QString>* unites = nullptr);
    // Keys, finishes and stores the row under its stay. repli: a line may go to a stored movement of its stay that
    // holds the other kind of key: older databases keyed some movements by their fields whatever the stay's type,
    // or kept the fields under a key without them, and their exports must come back to the same movement. A line is
    // refused when its week would sit, with the stay's type 1 or 5, on a movement without an entry date.
    Stockage::Issue stocker(ImportStockage::Rangee& r, const QString& texte, qint64 numero,
                            ImportStockage::PaireFichier& paire, bool datee, bool repli);
    // A stay whose lines give it a type that changes whether its keys carry dates: in one savepoint its movements
    // and summaries take the keys of that type, as the card gives them, then its lines are stored under them and its
    // weeks of the other kind take its type. When none of them is stored (every week there already), the stay is
    // left as it was. Its lines are refused when two of its movements would get one key, or when a type 1 or 5 would
    // reach weeks of a movement without an entry date, and a line is refused when its key would make a second
    // movement of a unit the stay has (the stored one lacks the line's dates): its weeks would be split between them.
    void changerCles(ImportStockage::SejourBase& s);
    // Each line kept for the stay refused with the reason.
    void refuserDifferees(const ImportStockage::SejourBase& s, const QString& motif);
    // The report's lines of the stays whose type, or whose weeks' types, the file changed; sejours counts them.
    [[nodiscard]] QStringList sectionTypes(qint64& sejours) const;

    ImportRHS& m_porte;
    const Base::Connexion& m_c;
    Stockage m_stockage;
    Finition m_finition;
    std::map<QString, ImportStockage::PaireFichier>& m_paires;
    std::map<QString, ImportStockage::SejourBase> m_sejours;
    std::map<QString, Changement> m_changements;
    std::optional<RequeteDirecte> m_mouvementsDuSejour;
    DernierVu<2> m_paireVue;
    ImportStockage::PaireFichier* m_paire = nullptr;
    DernierVu<3> m_cleVue;
    QString m_cle;
    bool m_datee = true;
    // The movement of that key has no entry date, and the stay's type needs one: the unit it is of.
    std::optional<QString> m_sansEntree;
    // The keys (as NOCASE compares them) of the stored movements without an entry date of the stays of type 1 or 5,
    // on which no week of that type may sit: few, held apart from the stays.
    QSet<QString> m_mouvementsSansEntree;
    DernierVu<1> m_mouvementTrouveVue;
    QSet<QString> m_patients;
    ImportStockage::TypesActivite m_types;
    QSet<QString> m_mouvementsTrouves;
};
