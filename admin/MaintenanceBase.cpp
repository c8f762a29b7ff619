#include "MaintenanceBase.h"

#include "Base.h"
#include "TextesErreurs.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QStringList>

#include <sqlite3.h>

#include <memory>

namespace {

// Error numbers of the file steps, as the commands show them.
constexpr int kFichierIntrouvable = 53;
constexpr int kFichierExistant = 58;
constexpr int kAccesFichier = 75;
constexpr int kNomIncorrect = 52;
// SQLite's own numbers: a file that cannot be opened as a database, a damaged one.
constexpr int kOuvertureImpossible = 14;
constexpr int kBaseEndommagee = 11;

const QString kInformation = QStringLiteral("Information");

// The codes of the oldest summaries, in the order they are repaired.
const char* const kColonnesCodes[] = {"CodeP", "CodeM", "CodeE", "Diag1", "Diag2", "Diag3", "Diag4", "Diag5"};

// The connection, its opening failure numbered as the commands show it.
std::unique_ptr<Base::Connexion> ouvrir(const QString& chaineOuChemin)
{
    try {
        return std::make_unique<Base::Connexion>(chaineOuChemin);
    } catch (const Erreur& e) {
        if (e.numero() >= 0)
            throw;
        const bool present = QFileInfo(Base::cheminDe(chaineOuChemin)).isFile();
        throw Erreur(present ? kOuvertureImpossible : kFichierIntrouvable, e.description());
    }
}

// Copies every page of the source database into the empty file of the target through the engine, so that the
// copy holds everything committed, what is still in the source's journal included. The target must exist: it
// is never created here. Throws Erreur.
void copierPages(const Base::Connexion& source, const QString& cible)
{
    const QVariant h = source.db().driver()->handle();
    sqlite3* depart =
        h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
    if (!depart)
        throw Erreur(kOuvertureImpossible, QStringLiteral("Base de données inaccessible : %1").arg(source.chemin()));
    sqlite3* arrivee = nullptr;
    const auto fermer = qScopeGuard([&] { sqlite3_close(arrivee); });
    int rc = sqlite3_open_v2(QFile::encodeName(cible).constData(), &arrivee, SQLITE_OPEN_READWRITE, nullptr);
    // A copy that fails is removed whole, so it needs no journal; like a copy of the file, it leaves the writing
    // back to the disk to the system.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(arrivee, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* copie = sqlite3_backup_init(arrivee, "main", depart, "main");
        if (!copie) {
            rc = sqlite3_errcode(arrivee);
        } else {
            rc = sqlite3_backup_step(copie, -1);
            const int fin = sqlite3_backup_finish(copie);
            rc = rc == SQLITE_DONE ? fin : rc;
        }
    }
    if (rc != SQLITE_OK) {
        const QString message = arrivee ? QString::fromUtf8(sqlite3_errmsg(arrivee)) : QString();
        throw Erreur(
            rc, TextesErreurs::descriptionBase(rc, message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : message,
                                               arrivee ? sqlite3_system_errno(arrivee) : 0));
    }
}

// The busy cursor of the window layer for the length of a scope.
class Attente
{
public:
    explicit Attente(Groupage::Interlocuteur& i) : m_i(i) { m_i.debutAttente(); }
    ~Attente() { m_i.finAttente(); }
    Attente(const Attente&) = delete;
    Attente& operator=(const Attente&) = delete;

private:
    Groupage::Interlocuteur& m_i;
};

int supprimer(const QString& chaineConnexion, Groupage::Interlocuteur& interlocuteur, const QString& question,
              std::initializer_list<const char*> tables)
{
    using I = Groupage::Interlocuteur;
    // Nothing is deleted unless someone says so: a box closed or left unanswered cancels.
    if (interlocuteur.question(question, kInformation, Icone::Information, I::Boutons::OkAnnuler,
                               I::Reponse::Annuler) != I::Reponse::Ok)
        return 0;
    {
        const Attente attente(interlocuteur);
        const auto c = ouvrir(chaineConnexion);
        // All tables or none: a refused statement leaves every row where it was.
        Base::Transaction t(*c);
        for (const char* table : tables)
            c->executer(QStringLiteral("DELETE FROM ") + Base::identifiant(QLatin1String(table)));
        t.valider();
    }
    interlocuteur.message(QStringLiteral("Suppression terminée."), kInformation, Icone::Information);
    return 1;
}

} // namespace

namespace Administrer {

QString NomPropose(const QString& chemin)
{
    return QFileInfo(chemin).completeBaseName() + QLatin1Char('1');
}

QString CheminCopie(const QString& chemin, const QString& nom)
{
    return QFileInfo(chemin).absolutePath() + QLatin1Char('/') + nom + QStringLiteral(".mdb");
}

void DupliquerBase(const QString& chemin, const QString& nom)
{
    if (nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\')))
        throw Erreur(QStringLiteral("Indiquer uniquement un nom de fichier, sans dossier."));
    if (nom.trimmed().isEmpty())
        throw Erreur(kNomIncorrect, QStringLiteral("Nom de fichier incorrect."));
    const auto source = ouvrir(chemin);
    const QString cible = CheminCopie(chemin, nom);

    // The copy's place is taken first, owner-only from the start: a file of that name, made meanwhile by
    // anyone, makes the copy fail rather than be replaced.
    {
        QFile f(cible);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (QFileInfo::exists(cible))
                throw Erreur(kFichierExistant, QStringLiteral("Le fichier existe déjà : %1").arg(cible));
            throw Erreur(
                kAccesFichier,
                QStringLiteral("Écriture impossible de %1 :\r\n%2").arg(cible, TextesErreurs::descriptionFichier(f)));
        }
    }
    try {
        QSqlQuery(source->db()).exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        copierPages(*source, cible);
    } catch (...) {
        QFile::remove(cible);
        throw;
    }
}

void ReparerLongueurCodes(const QString& chaineConnexion)
{
    // One pass over the summaries sets the eight columns, each as its own update would.
    QStringList affectations;
    QStringList aReparer;
    for (const char* colonne : kColonnesCodes) {
        const QString col = Base::identifiant(QLatin1String(colonne));
        const QString complete = QStringLiteral("substr(trim(%1) || '      ', 1, 6)").arg(col);
        const QString aCompleter =
            QStringLiteral("(%1 IS NOT NULL AND length(trim(%1)) <= 6 AND %1 <> %2)").arg(col, complete);
        affectations << QStringLiteral("%1 = CASE WHEN %2 THEN %3 ELSE %1 END").arg(col, aCompleter, complete);
        aReparer << aCompleter;
    }
    const auto c = ouvrir(chaineConnexion);
    Base::Transaction t(*c);
    c->executer(QStringLiteral("UPDATE RHS SET ") + affectations.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE NumSem GLOB '[0-9][0-9][0-9][0-9][0-9][0-9]' "
                                   "AND CAST(substr(NumSem, 3, 4) AS INTEGER) < ? AND (") +
                    aReparer.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                {2002});
    t.valider();
}

std::vector<Erreur> ReparerBase(const QString& chemin)
{
    std::vector<Erreur> problemes;
    std::unique_ptr<Base::Connexion> c;
    try {
        c = ouvrir(chemin);
    } catch (const Erreur& e) {
        problemes.push_back(e);
        return problemes;
    }
    try {
        Base::Requete verification(*c, QStringLiteral("PRAGMA integrity_check"));
        verification.executer();
        while (verification.suivant()) {
            const QString ligne = verification.valeur(0).toString();
            if (ligne == QLatin1String("ok"))
                continue;
            // Each detail the check gives ("Page 21: …"), without the header of the database it checks.
            static const QRegularExpression entete(QStringLiteral("^\\*\\*\\* in database \\w+ \\*\\*\\*\\s*"));
            QString detail = ligne;
            detail.remove(entete);
            for (const QString& d : detail.split(u'\n', Qt::SkipEmptyParts))
                problemes.emplace_back(kBaseEndommagee,
                                       QStringLiteral("La base de données est endommagée :\r\n") + d.trimmed());
        }
    } catch (const Erreur& e) {
        problemes.push_back(e);
    }
    // Each rebuild runs in a transaction of its own: one that fails leaves the file as it was.
    for (const char* etape : {"REINDEX", "VACUUM"}) {
        try {
            c->executer(QLatin1String(etape));
        } catch (const Erreur& e) {
            problemes.push_back(e);
        }
    }
    QSqlQuery(c->db()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return problemes;
}

int SupprimerBase(const QString& chaineConnexion, Groupage::Interlocuteur& interlocuteur)
{
    return supprimer(chaineConnexion, interlocuteur, QStringLiteral("Supprimer entièrement la base de données?"),
                     {"PATIENT", "SEJOUR", "MVT", "RHS"});
}

int SupprimerPatients(const QString& chaineConnexion, Groupage::Interlocuteur& interlocuteur)
{
    return supprimer(chaineConnexion, interlocuteur,
                     QStringLiteral("Supprimer uniquement les données référant aux patients?"), {"PATIENT"});
}

int SupprimerSejours(const QString& chaineConnexion, Groupage::Interlocuteur& interlocuteur)
{
    return supprimer(chaineConnexion, interlocuteur,
                     QStringLiteral("Supprimer uniquement les données référant aux séjours?"),
                     {"SEJOUR", "MVT", "RHS"});
}

} // namespace Administrer
