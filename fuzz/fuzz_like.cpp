// The case-folding LIKE every connection carries: any pattern, text and escape give an answer, and on printable
// ASCII it answers as SQLite's own LIKE, with or without ESCAPE.
#include "Base.h"
#include "Cible.h"
#include "Erreur.h"

#include <QTemporaryDir>

#include <memory>
#include <sqlite3.h>

namespace {

struct Bases
{
    QTemporaryDir dossier;
    std::unique_ptr<Base::Connexion> vantor;
    std::unique_ptr<Base::Requete> like;
    std::unique_ptr<Base::Requete> likeEchappe;
    sqlite3* sqlite = nullptr;
    sqlite3_stmt* reference = nullptr;
    sqlite3_stmt* referenceEchappee = nullptr;

    Bases()
    {
        const QString chemin = dossier.filePath(QStringLiteral("like.db"));
        Base::creerFichierBase(chemin);
        vantor = std::make_unique<Base::Connexion>(chemin);
        like = std::make_unique<Base::Requete>(*vantor, QStringLiteral("SELECT ? LIKE ?"));
        likeEchappe = std::make_unique<Base::Requete>(*vantor, QStringLiteral("SELECT ? LIKE ? ESCAPE ?"));
        if (sqlite3_open(":memory:", &sqlite) != SQLITE_OK ||
            sqlite3_prepare_v2(sqlite, "SELECT ?1 LIKE ?2", -1, &reference, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(sqlite, "SELECT ?1 LIKE ?2 ESCAPE ?3", -1, &referenceEchappee, nullptr) != SQLITE_OK)
            std::abort();
    }
};

bool asciiImprimable(const QByteArray& o)
{
    for (const char c : o) {
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

// An empty text, never a NULL.
// SQLite's own answer: 1, 0, or -1 for a refused ESCAPE.
int reference(sqlite3_stmt* q, const QList<QByteArray>& p, int n)
{
    sqlite3_reset(q);
    for (int i = 0; i < n; ++i)
        sqlite3_bind_text(q, i + 1, p[i].constData(), static_cast<int>(p[i].size()), SQLITE_TRANSIENT);
    return sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    Cible::application();
    static Bases b;
    const QList<QByteArray> p = Cible::parties(Cible::octets(donnees, taille), 3);
    const QString texte = Cible::texte(p[0]);
    const QString motif = Cible::texte(p[1]);

    const bool ascii = asciiImprimable(p[0]) && asciiImprimable(p[1]);
    b.like->executer({texte, motif});
    EXIGER(b.like->suivant());
    const int nous = b.like->valeur(0).toInt();
    b.like->finir();
    if (ascii)
        EXIGER(reference(b.reference, p, 2) == nous);

    int echappee = -1;
    try {
        b.likeEchappe->executer({texte, motif, Cible::texte(p[2])});
        EXIGER(b.likeEchappe->suivant());
        echappee = b.likeEchappe->valeur(0).toInt();
        b.likeEchappe->finir();
    } catch (const Erreur&) {
        // An ESCAPE that is not one character is refused, as SQLite refuses it.
    }
    if (ascii && asciiImprimable(p[2]))
        EXIGER(reference(b.referenceEchappee, p, 3) == echappee);
    return 0;
}
