#pragma once

#include "Erreur.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace Base {
class Connexion;
}

// The consistency analyses of the main database, as the nodes of one tree: patients without a stay,
// movements without a summary, summaries whose grouping ended in category 99, summaries never grouped.
// Each analysis gives a root whose text begins with its number of rows, then each row's nodes. Keys are
// unique in the whole tree: a node whose key an earlier node took, or whose parent is not in the tree, is
// left out. Nothing is written to the database.
class Analyses
{
public:
    struct Noeud
    {
        QString cle;
        QString parent; // empty for a root
        QString texte;
        QString image; // key of the picture; empty: none
    };

    // An analysis' nodes; on a failure, no node and the error (the later analyses still run).
    struct Resultat
    {
        std::vector<Noeud> noeuds;
        std::optional<Erreur> erreur;
    };

    // Opens its own connection, read-only; throws Erreur when the database cannot be opened.
    explicit Analyses(const QString& chaineConnexion);
    ~Analyses();
    Analyses(const Analyses&) = delete;
    Analyses& operator=(const Analyses&) = delete;

    [[nodiscard]] Resultat AnalyserPatientsOrphelins();
    [[nodiscard]] Resultat AnalyserSejoursSansRhs();
    [[nodiscard]] Resultat AnalyserRhsErreurGroupage();
    [[nodiscard]] Resultat AnalyserRhsSansGroupage();

private:
    using Ligne = std::vector<QString>;
    // Every row of the query, missing values as empty texts: the root shows their number before the first.
    [[nodiscard]] std::vector<Ligne> lire(const QString& sql) const;
    void ajouter(Resultat& r, Noeud n);
    [[nodiscard]] Resultat analyserRhs(const QString& filtre, const QString& marque, const QString& cleRacine,
                                       const QString& texteRacine);
    [[nodiscard]] QString libelleType(const QString& code);

    std::unique_ptr<Base::Connexion> m_connexion;
    QSet<QString> m_cles;
    QHash<QString, QString> m_libelles;
};
