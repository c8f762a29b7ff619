#include "Generateur.h"

#include "Base.h"
#include "Erreur.h"
#include "FormatsRHS.h"

#include <QDate>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

#include <vector>

namespace {

const char* const kNoms[] = {"MARTIN",   "BERNARD", "DUBOIS",  "THOMAS",   "ROBERT",   "RICHARD", "PETIT",  "DURAND",
                             "LEROY",    "MOREAU",  "SIMON",   "LAURENT",  "LEFEBVRE", "MICHEL",  "GARCIA", "DAVID",
                             "BERTRAND", "ROUX",    "VINCENT", "FOURNIER", "MOREL",    "GIRARD",  "ANDRE",  "LEFEVRE",
                             "MERCIER",  "DUPONT",  "LAMBERT", "BONNET",   "FRANCOIS", "MARTINEZ"};
const char* const kPrenomsH[] = {"Jean",    "Pierre",  "Michel", "André",  "Philippe", "René",   "Louis", "Alain",
                                 "Jacques", "Bernard", "Marcel", "Daniel", "Roger",    "Robert", "Paul"};
const char* const kPrenomsF[] = {"Marie",    "Jeanne",    "Françoise",  "Monique", "Catherine",
                                 "Nathalie", "Isabelle",  "Jacqueline", "Anne",    "Sylvie",
                                 "Martine",  "Madeleine", "Nicole",     "Suzanne", "Hélène"};
// Unit codes with their labels. Stays of type 1 or 5 draw among the first three; every other stay
// gets the last one.
const char* const kUm[][2] = {{"1001", "Rééducation neurologique"},
                              {"1002", "Rééducation locomotrice"},
                              {"2001", "Soins de suite polyvalents"},
                              {"3010", "Hôpital de jour"}};
// Diagnosis-like codes (letter, digits) and act-like codes, invented for the benchmarks.
const char* const kDiag[] = {"Z501", "M170", "M171", "I639", "I64",  "S7200", "S720",  "G819", "G822", "R262",
                             "E119", "I10",  "I500", "J449", "N390", "F03",   "M8009", "T845", "Z966", "R13"};
const char* const kActes8[] = {"ZZQK0020", "NKQP0030", "ALQP0060", "DEQP0030", "ZBQK0020", "ANRP0010"};
const char* const kActes4[] = {"A120", "B305", "K112", "R410", "Z010", "N205"};

// Picks an element with equal chance. N is the array's length, deduced at compile time, so the
// arrays above need no separate count.
template <typename T, size_t N> const T& choisir(QRandomGenerator& r, const T (&tableau)[N])
{
    return tableau[r.bounded(static_cast<quint32>(N))];
}

// Pads with blanks on the right to exactly largeur characters and cuts longer text. Example: "I64"
// at 8 gives "I64" followed by five blanks.
QString gauche(const QString& t, int largeur)
{
    return t.leftJustified(largeur, QLatin1Char(' '), true);
}

// Same rule on the left: "12" at 7 gives five blanks followed by "12".
QString droite(const QString& t, int largeur)
{
    return t.rightJustified(largeur, QLatin1Char(' '), true);
}

QString date(const QDate& d)
{
    // Example: 10 January 2007 gives "10012007".
    return d.toString(QStringLiteral("ddMMyyyy"));
}

// One prepared insert per table, over the columns the file has.
class Insertion
{
public:
    Insertion(const Base::Connexion& c, const QString& table)
        : m_colonnes(colonnes(c, table)), m_q(c, insertion(table, m_colonnes))
    {
    }

    // Columns absent from the row are written null (the automatic counter takes its next value).
    void inserer(const QHash<QString, QVariant>& ligne)
    {
        // Every column is rebound by position on each call, so a value from the previous row
        // cannot carry over to the next one.
        for (int i = 0; i < m_colonnes.size(); ++i)
            m_q.lier(i, ligne.value(m_colonnes.at(i)));
        m_q.executer();
    }

private:
    static QStringList colonnes(const Base::Connexion& c, const QString& table)
    {
        QStringList l;
        // Columns come in declaration order from the file itself, so the same code fills both
        // older and newer layouts with whatever columns they have.
        QSqlQuery info = c.executer(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (info.next())
            l << info.value(0).toString();
        if (l.isEmpty())
            throw Erreur(QStringLiteral("Table absente : %1").arg(table));
        return l;
    }

    static QString insertion(const QString& table, const QStringList& colonnes)
    {
        QStringList noms;
        QStringList marques;
        for (const QString& c : colonnes) {
            noms << Base::identifiant(c);
            marques << QStringLiteral("?");
        }
        // Example: table RHS with columns IdMvt and Jours gives INSERT INTO RHS (IdMvt, Jours)
        // VALUES (?, ?), each name passed through Base::identifiant.
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(Base::identifiant(table), noms.join(QStringLiteral(", ")), marques.join(QStringLiteral(", ")));
    }

    QStringList m_colonnes;
    Base::Requete m_q;
};

struct Mouvement
{
    QDate entree;
    QDate sortie;
    QString um;
    QString modeEnt, provenance, modeSor, destination;
};

class Remplissage
{
public:
    // The generator is seeded with o.graine, so the same options draw the same values in the same
    // order. The members are built in declaration order, with the options and the generator first.
    Remplissage(const Base::Connexion& c, const Generateur::Options& o)
        : m_o(o), m_r(o.graine), m_patient(c, QStringLiteral("PATIENT")), m_sejour(c, QStringLiteral("SEJOUR")),
          m_mvt(c, QStringLiteral("MVT")), m_rhs(c, QStringLiteral("RHS"))
    {
    }

    Generateur::Bilan executer()
    {
        // Patients are numbered from 1. The loop also stops once the summary limit is reached.
        for (int p = 1; p <= m_o.patients && !fini(); ++p)
            patient(p);
        return m_bilan;
    }

private:
    // A negative rhsMax means no limit. Zero stops before the first patient.
    bool fini() const { return m_o.rhsMax >= 0 && m_bilan.rhs >= m_o.rhsMax; }

    void patient(int numero)
    {
        // Patient 42 gives "00000042" followed by twelve blanks, 20 characters in all.
        const QString idPat = gauche(QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0')), 20);
        const int sexe = 1 + static_cast<int>(m_r.bounded(2));
        // Birth dates fall within the 27000 days from 1 January 1925.
        const QDate naissance = QDate(1925, 1, 1).addDays(m_r.bounded(27000));
        m_patient.inserer({{"IdPat", idPat},
                           {"Nom", QString::fromUtf8(choisir(m_r, kNoms))},
                           {"Prenom", QString::fromUtf8(sexe == 1 ? choisir(m_r, kPrenomsH) : choisir(m_r, kPrenomsF))},
                           {"DateN", date(naissance)},
                           {"Sexe", sexe},
                           {"CodeGeo", QStringLiteral("%1%2")
                                           .arg(1 + m_r.bounded(95), 2, 10, QLatin1Char('0'))
                                           .arg(m_r.bounded(1000), 3, 10, QLatin1Char('0'))},
                           {"Archiver", m_r.bounded(20) == 0 ? 1 : 0}});
        ++m_bilan.patients;
        const quint32 tirage = m_r.bounded(10);
        // Draws 0 to 5 give one stay, 6 to 8 two stays and 9 three stays, that is 60, 30 and 10
        // percent.
        const int sejours = tirage < 6 ? 1 : tirage < 9 ? 2 : 3;
        for (int s = 0; s < sejours && !fini(); ++s)
            sejour(idPat);
    }

    void sejour(const QString& idPat)
    {
        // Stays are numbered from one running count over all patients. Number 12 becomes five
        // blanks followed by "12".
        const int numero = static_cast<int>(++m_bilan.sejours);
        const QString idSejour = droite(QString::number(numero), 7);
        // Start dates fall within 2900 days from Monday 8 January 2001.
        const QDate debut = QDate(2001, 1, 8).addDays(m_r.bounded(2900));
        const quint32 t = m_r.bounded(100);
        // Types 1 to 4 come with 70, 25, 2 and 3 percent. Stays that start in 2007 or later are
        // shifted to types 5 to 8.
        int type = t < 70 ? 1 : t < 95 ? 2 : t < 97 ? 3 : 4;
        if (debut.year() >= 2007)
            type += 4;
        m_sejour.inserer({{"IdSejour", idSejour},
                          {"NumAdmin", idPat},
                          {"TypeActiv", type},
                          {"NumAdminSejour",
                           droite(QStringLiteral("%1%2").arg(debut.year()).arg(numero, 7, 10, QLatin1Char('0')), 20)}});
        const bool complet = type == 1 || type == 5;
        // The key of a movement without movement fields is its stay and unit alone: the stays of the other
        // types, all in one unit, keep one movement.
        const int mouvements = m_r.bounded(5) == 0 && complet ? 2 : 1;
        QDate entree = debut;
        for (int m = 0; m < mouvements && !fini(); ++m) {
            Mouvement mv;
            mv.entree = entree;
            // Each movement of a type 1 or 5 stay lasts 7 to 60 days; movements of other stays
            // last 14 to 73 days.
            mv.sortie = entree.addDays(complet ? 7 + m_r.bounded(54) : 14 + m_r.bounded(60));
            mv.um = QString::fromUtf8(kUm[complet ? m_r.bounded(3) : 3][0]);
            // The first movement enters with mode 7 and provenance 1, or with mode 8 and a blank,
            // half the time each. A later movement enters with 6 and 2.
            if (m == 0) {
                const bool transfert = m_r.bounded(2) == 0;
                mv.modeEnt = transfert ? QStringLiteral("7") : QStringLiteral("8");
                mv.provenance = transfert ? QStringLiteral("1") : QStringLiteral(" ");
            } else {
                mv.modeEnt = QStringLiteral("6");
                mv.provenance = QStringLiteral("2");
            }
            // A movement followed by another leaves with 6 and 2, matching the entry of the next
            // one. The last movement leaves with 9 once in twenty, with 7 and destination 1 three
            // times in twenty, and otherwise with 8 and a blank.
            if (m + 1 < mouvements) {
                mv.modeSor = QStringLiteral("6");
                mv.destination = QStringLiteral("2");
            } else {
                const quint32 fin = m_r.bounded(20);
                mv.modeSor = fin == 0 ? QStringLiteral("9") : fin < 4 ? QStringLiteral("7") : QStringLiteral("8");
                mv.destination = mv.modeSor == QLatin1String("7") ? QStringLiteral("1") : QStringLiteral(" ");
            }
            mouvement(idSejour, type, mv);
            // The next movement begins on this one's exit date.
            entree = mv.sortie;
        }
    }

    // A movement is stored as the summary line of the entry form brings it: the movement fields of the types
    // that carry them, blanks of their widths for the others, under the line's key.
    void mouvement(const QString& idSejour, int type, const Mouvement& mv)
    {
        using namespace FormatsRHS;
        Valeurs v;
        v[IdSejour] = idSejour;
        v[Um] = mv.um;
        v[TypeActiv] = QString::number(type);
        // Whether the type carries movement fields is asked of FormatsRHS with the type as text.
        // That decides if the dates and modes are written or blanked.
        const bool complet = porteMouvement(v[TypeActiv]);
        v[DateEnt] = complet ? date(mv.entree) : QString(8, QLatin1Char(' '));
        v[ModeEnt] = complet ? mv.modeEnt : QStringLiteral(" ");
        v[Provenance] = complet ? mv.provenance : QStringLiteral(" ");
        v[DateSor] = complet ? date(mv.sortie) : QString(8, QLatin1Char(' '));
        v[ModeSor] = complet ? mv.modeSor : QStringLiteral(" ");
        v[Destination] = complet ? mv.destination : QStringLiteral(" ");
        // The key comes from cleMouvement over these values, blanks included. The MVT row and its
        // RHS rows share it.
        const QString idMvt = cleMouvement(v);
        m_mvt.inserer({{"IdMvt", idMvt},
                       {"IdSejour", idSejour},
                       {"Um", mv.um},
                       {"DateEnt", v[DateEnt]},
                       {"ModeEnt", v[ModeEnt]},
                       {"Provenance", v[Provenance]},
                       {"DateSor", v[DateSor]},
                       {"ModeSor", v[ModeSor]},
                       {"Destination", v[Destination]}});
        ++m_bilan.mouvements;
        // The exit day of a transfer or a mutation is not a day of presence.
        const bool dernierJour = mv.modeSor == QLatin1String("8") || mv.modeSor == QLatin1String("9");
        // Starts at the Monday of the entry week. dayOfWeek is 1 for Monday, so an entry on
        // Wednesday (3) steps back two days. Weeks follow one another until the Monday passes the
        // exit date.
        for (QDate lundi = mv.entree.addDays(1 - mv.entree.dayOfWeek()); lundi <= mv.sortie && !fini();
             lundi = lundi.addDays(7)) {
            QString jours;
            for (int j = 0; j < 7; ++j) {
                const QDate d = lundi.addDays(j);
                // A day counts from the entry date up to the day before exit, and the exit day
                // itself only with mode 8 or 9. Example: entry on a Wednesday and exit with mode 7
                // on the next Monday give 0011111 for the first week and 0000000 for the second,
                // which is then skipped.
                bool present = d >= mv.entree && (d < mv.sortie || (d == mv.sortie && dernierJour));
                if (!complet)
                    present = present && j < 5 && m_r.bounded(3) != 0;
                jours += present ? QLatin1Char('1') : QLatin1Char('0');
            }
            if (!jours.contains(QLatin1Char('1')))
                continue;
            rhs(idMvt, lundi, jours, type);
        }
    }

    void rhs(const QString& idMvt, const QDate& lundi, const QString& jours, int type)
    {
        int annee = 0;
        // The ISO week and its year, which can differ from the Monday's calendar year. Example:
        // Monday 31 December 2007 is week 1 of 2008.
        const int semaine = lundi.weekNumber(&annee);
        // Code fields are 6 wide before 2002 and 8 wide from then on. From 2003, acts are drawn
        // from the 8-character list with Catalogue 2; before that, from the 4-character list with
        // Catalogue 0.
        const int largeurCode = annee < 2002 ? 6 : 8;
        const bool ccam = annee >= 2003;
        QHash<QString, QVariant> l;
        l.insert(QStringLiteral("IdMvt"), idMvt);
        // Example: week 2 of 2007 is stored as "022007".
        l.insert(QStringLiteral("NumSem"), QStringLiteral("%1%2").arg(semaine, 2, 10, QLatin1Char('0')).arg(annee));
        l.insert(QStringLiteral("Jours"), jours);
        l.insert(QStringLiteral("DateC"), QString());
        l.insert(QStringLiteral("CodeP"), gauche(QString::fromUtf8(choisir(m_r, kDiag)), largeurCode));
        l.insert(QStringLiteral("CodeM"), gauche(QString::fromUtf8(choisir(m_r, kDiag)), largeurCode));
        l.insert(QStringLiteral("CodeE"),
                 gauche(m_r.bounded(3) == 0 ? QString::fromUtf8(choisir(m_r, kDiag)) : QString(), largeurCode));
        // Diagnoses not filled are eight blanks, as the entry form saves them.
        const int diags = static_cast<int>(m_r.bounded(4));
        // Between 0 and 3 of the twenty diagnosis fields are filled, always starting with the
        // first ones.
        for (int i = 1; i <= 20; ++i)
            l.insert(QStringLiteral("Diag%1").arg(i),
                     gauche(i <= diags ? QString::fromUtf8(choisir(m_r, kDiag)) : QString(), 8));
        int dependance = 0;
        for (int i = 0; i < 6; ++i)
            dependance = dependance * 10 + 1 + static_cast<int>(m_r.bounded(4));
        l.insert(QStringLiteral("Dependance"), dependance);
        l.insert(QStringLiteral("FauteuilR"), m_r.bounded(4) == 0 ? 1 : 2);
        for (const char* tmp : {"TmpMeca", "TmpSenso", "TmpNeuro", "TmpCardio", "TmpNutri", "TmpUro", "TmpRein",
                                "TmpAdap", "TmpCollect", "TmpBilan", "TmpPhysio", "TmpBalneo"})
            l.insert(QLatin1String(tmp), m_r.bounded(3) == 0 ? 30 * static_cast<int>(1 + m_r.bounded(12)) : 0);
        const int nbActes = static_cast<int>(m_r.bounded(4));
        QString actes;
        // Acts are joined with no separator. NbActes holds their count, from 0 to 3.
        for (int i = 0; i < nbActes; ++i)
            actes += QString::fromUtf8(ccam ? choisir(m_r, kActes8) : choisir(m_r, kActes4));
        l.insert(QStringLiteral("NbActes"), nbActes);
        l.insert(QStringLiteral("Actes"), actes);
        l.insert(QStringLiteral("Catalogue"), ccam ? 2 : 0);
        // Cmc ranges from 01 to 10 and Ghj from 001 to 600.
        l.insert(QStringLiteral("Cmc"), QStringLiteral("%1").arg(1 + m_r.bounded(10), 2, 10, QLatin1Char('0')));
        l.insert(QStringLiteral("Ghj"), QStringLiteral("%1").arg(1 + m_r.bounded(600), 3, 10, QLatin1Char('0')));
        l.insert(QStringLiteral("CodeRet"), QStringLiteral("00"));
        l.insert(QStringLiteral("ZoneReservee"), QString(3, QLatin1Char(' ')));
        l.insert(QStringLiteral("TypeActiv"), QString::number(type));
        m_rhs.inserer(l);
        ++m_bilan.rhs;
    }

    Generateur::Options m_o;
    QRandomGenerator m_r;
    Insertion m_patient, m_sejour, m_mvt, m_rhs;
    Generateur::Bilan m_bilan;
};

} // namespace

namespace Generateur {

Bilan remplir(const QString& chaineConnexion, const Options& options)
{
    Base::Connexion c(chaineConnexion);
    // valider() below is reached only when every insert has succeeded.
    Base::Transaction t(c);
    if (c.valeur(QStringLiteral("SELECT count(*) FROM ETABLISSEMENT")).toInt() == 0)
        c.executer(QStringLiteral("INSERT INTO ETABLISSEMENT (Etab_Nom, Finess) VALUES (?, ?)"),
                   {QStringLiteral("Centre de rééducation des Tilleuls"), QStringLiteral("990000001")});
    if (c.valeur(QStringLiteral("SELECT count(*) FROM UM")).toInt() == 0) {
        for (const auto& um : kUm)
            c.executer(QStringLiteral("INSERT INTO UM (Um, LibelleUm) VALUES (?, ?)"),
                       {QString::fromUtf8(um[0]), QString::fromUtf8(um[1])});
    }
    Bilan b;
    {
        Remplissage r(c, options);
        b = r.executer();
    }
    t.valider();
    return b;
}

} // namespace Generateur
