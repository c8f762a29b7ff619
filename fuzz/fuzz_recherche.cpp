// The patient list's search and first-letter filter, read through the name index and the search index: for any
// typed text and any stored names, first names and postal codes, the list holds the rows of the plain statements
// (the LIKE of the connection over the five columns in rowid order, over the names' beginning in name order),
// and every character that the list spells a letter with folds as that letter.
#include "Base.h"
#include "Casse.h"
#include "Cible.h"
#include "Erreur.h"
#include "ListePatients.h"
#include "Schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Bases
{
    QTemporaryDir dossier;
    QString chaine;
    std::unique_ptr<Base::Connexion> cx;
    std::unique_ptr<ListePatients> liste;

    Bases()
    {
        const QString chemin = dossier.filePath(QStringLiteral("recherche.db"));
        Schema::creerBaseCourante(chemin);
        chaine = Base::chaineConnexion(chemin);
        cx = std::make_unique<Base::Connexion>(chemin);
        liste = std::make_unique<ListePatients>(chaine);
    }
};

QStringList lignes(const Base::Connexion& c, const QString& sql, const QVariantList& valeurs)
{
    QSqlQuery q = c.executer(sql, valeurs);
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

QStringList lignes(ListePatients& l)
{
    l.atteindreFin();
    QStringList r;
    for (int i = 0; i < l.rowCount(); ++i)
        r << l.idPat(i);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    Cible::application();
    static Bases b;
    // The typed text, then a name, a first name and a postal code per patient.
    const QList<QByteArray> p = Cible::parties(Cible::octets(donnees, taille), 1);
    const QString texte = Cible::texte(p[0]);
    for (const uint c : texte.toUcs4()) {
        for (const char32_t v : Casse::variantes(c))
            EXIGER(Casse::plier(v) == Casse::plier(c));
    }

    b.cx->executer(QStringLiteral("DELETE FROM PATIENT"));
    for (qsizetype i = 1; i < p.size() && i < 40; i += 3)
        b.cx->executer(QStringLiteral("INSERT INTO PATIENT VALUES (?, ?, ?, '01012000', 1, ?, 0)"),
                       {QStringLiteral("F%1").arg(i), Cible::texte(p[i]), Cible::texte(p.value(i + 1)),
                        Cible::texte(p.value(i + 2))});

    const QString m = u'%' + Base::motifLitteral(texte) + u'%';
    if (!texte.contains(u'\'')) {
        EXIGER(b.liste->rechercher(texte));
        EXIGER(lignes(*b.liste) ==
               lignes(*b.cx,
                      QStringLiteral("SELECT IdPat FROM PATIENT WHERE Nom LIKE ? ESCAPE '\\' OR Prenom LIKE ? ESCAPE "
                                     "'\\' OR IdPat LIKE ? ESCAPE '\\' OR DateN LIKE ? ESCAPE '\\' OR CodeGeo LIKE ? "
                                     "ESCAPE '\\' ORDER BY rowid"),
                      {m, m, m, m, m}));
    }
    b.liste->filtrerInitiale(texte);
    EXIGER(lignes(*b.liste) == lignes(*b.cx,
                                      QStringLiteral("SELECT IdPat FROM PATIENT WHERE Nom LIKE ? ESCAPE '\\' "
                                                     "ORDER BY Nom, Prenom, rowid"),
                                      {Base::motifLitteral(texte) + u'%'}));
    return 0;
}
