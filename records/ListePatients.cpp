#include "ListePatients.h"

#include "Base.h"
#include "Schema.h"
#include "Semaines.h"

namespace {

const char* const kColonnes[ListePatients::NombreColonnes] = {"IdPat", "Nom",     "Prenom",  "DateN",
                                                              "Sexe",  "CodeGeo", "Archiver"};

} // namespace

ListePatients::ListePatients(const QString& chaineConnexion, QObject* parent) : Base::ModeleRequete(parent)
{
    // Two connections used in turn: a new list is read on the idle one, so it never sees the snapshot still
    // held by the rows of the previous list that were not fetched yet.
    ouvrir(chaineConnexion, 2);
}

ListePatients::Requete ListePatients::construire(const Condition& condition, std::optional<int> tri)
{
    Requete r;
    r.sql = QStringLiteral("SELECT IdPat, Nom, Prenom, DateN, Sexe, CodeGeo, Archiver FROM PATIENT WHERE ");
    switch (condition.genre) {
    case Condition::Genre::Archiver:
        r.sql += QStringLiteral("Archiver = ?");
        r.valeurs << condition.valeur.toInt();
        break;
    case Condition::Genre::Initiale:
        r.sql += QStringLiteral("Nom LIKE ? ESCAPE '\\'");
        r.valeurs << Base::motifLitteral(condition.valeur) + u'%';
        break;
    case Condition::Genre::Recherche: {
        const QString motif = u'%' + Base::motifLitteral(condition.valeur) + u'%';
        r.sql += QStringLiteral("(Nom LIKE ? ESCAPE '\\' OR Prenom LIKE ? ESCAPE '\\' OR IdPat LIKE ? ESCAPE '\\'"
                                " OR DateN LIKE ? ESCAPE '\\' OR CodeGeo LIKE ? ESCAPE '\\')");
        r.valeurs << motif << motif << motif << motif << motif;
        break;
    }
    }
    if (tri && *tri == DateN)
        // Dates are stored "ddmmyyyy": as text they would sort by day first.
        r.sql += QStringLiteral(" ORDER BY ") + Schema::ordreDateN();
    else if (tri && *tri >= 0 && *tri < NombreColonnes)
        r.sql += QStringLiteral(" ORDER BY ") + QLatin1String(kColonnes[*tri]);
    else if (condition.genre != Condition::Genre::Recherche)
        r.sql += QStringLiteral(" ORDER BY Nom, Prenom");
    return r;
}

void ListePatients::appliquer(const Condition& condition, std::optional<int> tri)
{
    const Requete r = construire(condition, tri);
    afficher(r.sql, r.valeurs);
    m_condition = condition;
    m_tri = tri;
}

void ListePatients::ChargerPatients()
{
    appliquer({Condition::Genre::Archiver, QStringLiteral("0")}, std::nullopt);
}

void ListePatients::filtrerArchives(bool archives)
{
    appliquer({Condition::Genre::Archiver, archives ? QStringLiteral("1") : QStringLiteral("0")}, std::nullopt);
}

void ListePatients::filtrerInitiale(const QString& debut)
{
    appliquer({Condition::Genre::Initiale, debut}, std::nullopt);
}

bool ListePatients::rechercher(const QString& texte)
{
    if (texte.contains(u'\''))
        return false;
    appliquer({Condition::Genre::Recherche, texte}, std::nullopt);
    return true;
}

void ListePatients::trier(int colonne)
{
    if (colonne < 0 || colonne >= NombreColonnes)
        return;
    appliquer(m_condition, colonne);
}

void ListePatients::chargerTout()
{
    while (canFetchMore())
        fetchMore();
}

void ListePatients::relire()
{
    appliquer(m_condition, m_tri);
}

QString ListePatients::idPat(int ligne) const
{
    return Base::ModeleRequete::data(index(ligne, IdPat)).toString();
}

QVariant ListePatients::data(const QModelIndex& index, int role) const
{
    const QVariant v = Base::ModeleRequete::data(index, role);
    if (role == Qt::DisplayRole && index.column() == DateN && !v.isNull())
        return Semaines::dateAvecBarres(v.toString());
    return v;
}
