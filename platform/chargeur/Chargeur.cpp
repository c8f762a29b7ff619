#include "Chargeur.h"

#include "Ansi.h"
#include "Base.h"
#include "BasesOuvertes.h"
#include "Erreur.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"
#include "FichierRemplace.h"
#include "Reglages.h"
#include "RequeteDirecte.h"
#include "Schema.h"
#include "Semaines.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <optional>

namespace Chargeur {

namespace {

// The account of the run, written as the lines go: a file of a million refused lines is never held in memory. A run
// that fails gives it up for an account of the failure alone.
class Compte
{
public:
    explicit Compte(const QString& sortie) : m_fichier(sortie) {}

    void ligne(const QString& l)
    {
        // Characters without a Windows-1252 byte (a path) are written as "?": the account must still be written.
        QByteArray octets = Ansi::encoder(l).value_or(l.toLatin1());
        octets += "\r\n";
        (void)m_fichier.ecrire(octets);
    }
    void refuser(const QString& l, const QString& motif)
    {
        ligne(l + QStringLiteral(" --> ") + motif);
        ++refus;
    }
    // The totals, then the file put in place; false when it could not be written.
    [[nodiscard]] bool finir(int erreurs)
    {
        ligne(QStringLiteral("Total_Ecrite=") + QString::number(ecrites));
        ligne(QStringLiteral("Total_Erreur=") + QString::number(refus + erreurs));
        return m_fichier.valider();
    }
    void abandonner() { m_fichier.abandonner(); }

    int ecrites = 0;
    int refus = 0;

private:
    FichierRemplace m_fichier;
};

// The lines of the data file one at a time, as Windows-1252 text, from its start again for each pass.
class Lignes
{
public:
    explicit Lignes(const QString& chemin) : m_chemin(chemin), m_fichier(chemin)
    {
        // The data file is read only once the database is open: it cannot be the database itself.
        BasesOuvertes::verifier(chemin);
        if (!m_fichier.open(QIODevice::ReadOnly))
            throw Erreur(53, QStringLiteral("Lecture impossible du fichier %1.").arg(chemin));
        recommencer();
    }
    void recommencer()
    {
        if (!m_fichier.seek(0))
            throw Erreur(53, QStringLiteral("Lecture impossible du fichier %1.").arg(m_chemin));
        m_lecteur.emplace(m_fichier);
    }
    // The next line, valid until the next call; false after the last.
    [[nodiscard]] bool suivante()
    {
        QByteArrayView octets;
        if (!m_lecteur->suivante(octets))
            return false;
        Ansi::decoder(octets, m_ligne);
        return true;
    }
    [[nodiscard]] const QString& ligne() const { return m_ligne; }

private:
    QString m_chemin;
    QFile m_fichier;
    std::optional<Ansi::LecteurLignes> m_lecteur;
    QString m_ligne;
};

// A character no file of the program may carry in a field: the C0 and C1 controls, which is also what the five
// bytes Windows-1252 leaves undefined read as.
bool controle(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

// The reason a line holding such a character is refused, naming its first field that does; empty when none does.
template <std::size_t N> QString motifControle(const QString& ligne, const std::array<LigneFixe::Champ, N>& champs)
{
    for (const LigneFixe::Champ& champ : champs) {
        const QStringView v = LigneFixe::lire(ligne, champ);
        if (std::any_of(v.begin(), v.end(), controle))
            return QStringLiteral("Caractère de contrôle dans le champ %1").arg(QLatin1String(champ.nom));
    }
    return {};
}

bool blanc(QStringView v)
{
    return v.trimmed().isEmpty();
}

void chargerPatients(const Base::Connexion& cx, Lignes& lignes, Compte& c)
{
    using namespace FichierPatients;
    Base::Requete insertion(cx, QStringLiteral("INSERT INTO PATIENT (Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, "
                                               "Archiver) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    while (lignes.suivante()) {
        const QString& l = lignes.ligne();
        const auto v = lire(l);
        if (!v) {
            c.refuser(l, QStringLiteral("Longueur de ligne incorrecte"));
            continue;
        }
        if (const QString motif = motifControle(l, kChamps); !motif.isEmpty()) {
            c.refuser(l, motif);
            continue;
        }
        if (blanc((*v)[IdPat])) {
            c.refuser(l, QStringLiteral("Identifiant patient absent"));
            continue;
        }
        if (sansBlancs((*v)[Nom]).isEmpty()) {
            c.refuser(l, QStringLiteral("Nom absent"));
            continue;
        }
        if (!dateNaissanceValide((*v)[DateN])) {
            c.refuser(l, QStringLiteral("Format Date Naissance incorrecte"));
            continue;
        }
        const QString sexe = (*v)[Sexe];
        const QString archiver = sansBlancs((*v)[Archiver]).isEmpty() ? QStringLiteral("0") : (*v)[Archiver];
        if (sexe != QLatin1String("1") && sexe != QLatin1String("2")) {
            c.refuser(l, QStringLiteral("Sexe incorrecte"));
            continue;
        }
        if (archiver != QLatin1String("0") && archiver != QLatin1String("1")) {
            c.refuser(l, QStringLiteral("Archivage incorrect"));
            continue;
        }
        // The identifier and the postal code keep their blanks, as the patient card stores them.
        insertion.executer({sansBlancs((*v)[Nom]), sansBlancs((*v)[Prenom]), (*v)[IdPat], (*v)[DateN], sexe.toInt(),
                            (*v)[CodeGeo], archiver.toInt()});
        if (insertion.lignesTouchees() == 1)
            ++c.ecrites;
        else
            c.refuser(l, QStringLiteral("Patient déjà présent"));
    }
}

// The stay number as SEJOUR keys it, right-aligned in 7; empty when it is not a whole number from 1 to 9999999
// (stays are numbered from 1).
QString numeroSejour(const QString& texte)
{
    const QString t = texte.trimmed();
    if (t.isEmpty() || t.size() > 7)
        return {};
    for (const QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return {};
    }
    const int n = t.toInt();
    return n > 0 ? QString::number(n).rightJustified(7, QLatin1Char(' ')) : QString();
}

void chargerSejours(const Base::Connexion& cx, Lignes& lignes, Compte& c)
{
    using namespace FichierCorrespondance;
    // An administrative stay number given to several stays in the file is kept out, every line of it: it would
    // not say which stay it is. The numbers of the whole file go through a work table of the engine's temporary
    // database, kept in a file, and only those given more than once come back: the memory stays that of a few
    // lines whatever the file's length.
    cx.executer(QStringLiteral("CREATE TEMP TABLE Chargeur_Usages (Numero TEXT, Patient TEXT)"));
    {
        RequeteDirecte usage(cx, QStringLiteral("INSERT INTO temp.Chargeur_Usages VALUES (?, ?)"));
        while (lignes.suivante()) {
            if (const auto v = lire(lignes.ligne()); v && !blanc((*v)[IdPat])) {
                usage.texte(0, (*v)[NumAdminSejour].trimmed().toCaseFolded());
                usage.texte(1, (*v)[IdPat].trimmed().toCaseFolded());
                usage.executer();
            }
        }
    }
    // For each number given more than once: whether several patients hold it.
    QHash<QString, bool> doubles;
    {
        Base::Requete q(cx, QStringLiteral("SELECT Numero, count(DISTINCT Patient) > 1 FROM temp.Chargeur_Usages "
                                           "GROUP BY Numero HAVING count(*) > 1"));
        q.executer();
        while (q.suivant())
            doubles.insert(q.valeur(0).toString(), q.valeur(1).toBool());
    }
    cx.executer(QStringLiteral("DROP TABLE temp.Chargeur_Usages"));
    lignes.recommencer();
    Base::Requete patient(cx, QStringLiteral("SELECT 1 FROM PATIENT WHERE IdPat = ?"));
    Base::Requete insertion(cx, QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, NumAdminSejour) "
                                               "VALUES (?, ?, ?) ON CONFLICT DO NOTHING"));
    while (lignes.suivante()) {
        const QString& l = lignes.ligne();
        const auto v = lire(l);
        if (!v) {
            c.refuser(l, QStringLiteral("Longueur de ligne incorrecte"));
            continue;
        }
        if (const QString motif = motifControle(l, kChamps); !motif.isEmpty()) {
            c.refuser(l, motif);
            continue;
        }
        if (blanc((*v)[IdPat])) {
            c.refuser(l, QStringLiteral("Identifiant patient absent"));
            continue;
        }
        const QString numAdmin = (*v)[NumAdminSejour].trimmed();
        if (const auto d = doubles.constFind(numAdmin.toCaseFolded()); d != doubles.cend()) {
            c.refuser(l, *d ? QStringLiteral("Numéro administratif de séjour de plusieurs patients")
                            : QStringLiteral("Numéro administratif de séjour de plusieurs séjours du patient"));
            continue;
        }
        const QString numero = numeroSejour((*v)[IdSejour]);
        if (numero.isEmpty()) {
            c.refuser(l, QStringLiteral("Numéro de séjour incorrect"));
            continue;
        }
        // The stay hangs on its patient by the identifier as PATIENT holds it, padded to 20.
        const QString idPat = (*v)[IdPat].trimmed().leftJustified(20, QLatin1Char(' '));
        patient.executer({idPat});
        const bool connu = patient.suivant();
        patient.finir();
        if (!connu) {
            c.refuser(l, QStringLiteral("Patient inconnu"));
            continue;
        }
        insertion.executer({numero, idPat, numAdmin.rightJustified(20, QLatin1Char(' '))});
        if (insertion.lignesTouchees() == 1)
            ++c.ecrites;
        else
            c.refuser(l, QStringLiteral("Séjour déjà présent"));
    }
}

} // namespace

int executer(Sorte sorte, const QStringList& arguments)
{
    if (arguments.size() < 2)
        return 1;
    const QString donnees = arguments[0];
    const QString sortie = arguments[1];
    const QString numero = arguments.value(2);

    const QString tete = QStringLiteral("Fichier %1 : %2").arg(numero, QDir::toNativeSeparators(donnees));
    Compte c(sortie);
    c.ligne(tete);
    try {
        // An existing database only: never a new, empty one in place of a missing one.
        const Base::Connexion cx(Reglages::cheminBase());
        Lignes lignes(donnees);
        // Each line of patients is a statement of its own, which the triggers of PATIENT make keep a journal of the
        // pages it changes until it ends: a few pages, kept in memory rather than written to a file for every line.
        // The stays' work table, as long as the file, goes to a file.
        cx.executer(sorte == Sorte::Patients ? QStringLiteral("PRAGMA temp_store = MEMORY")
                                             : QStringLiteral("PRAGMA temp_store = FILE"));
        Base::Transaction t(cx);
        if (sorte == Sorte::Patients) {
            chargerPatients(cx, lignes, c);
            // The new patients go into the search index with them: the program's first search after the load
            // has nothing left to write.
            if (Schema::rechercheIndexee(cx))
                Schema::ecrireRechercheEnAttente(cx);
        } else {
            chargerSejours(cx, lignes, c);
        }
        t.valider();
    } catch (const Erreur& e) {
        // Nothing was loaded: the account says why, and nothing of the lines judged.
        c.abandonner();
        Compte echec(sortie);
        echec.ligne(tete);
        echec.ligne(QStringLiteral("Erreur : ") + e.description());
        (void)echec.finir(1);
        return 1;
    }
    return c.finir(0) ? 0 : 1;
}

} // namespace Chargeur
