#include "ImportRHS.h"

#include "Ansi.h"
#include "BasesOuvertes.h"
#include "Casse.h"
#include "CorrectionSejour.h"
#include "DernierVu.h"
#include "Environnement.h"
#include "Erreur.h"
#include "ExecutionGroupage.h"
#include "Fichiers.h"
#include "FichiersTravail.h"
#include "FormatsRHS.h"
#include "LignesImport.h"
#include "NumeroSuivant.h"
#include "Recodage.h"
#include "RequeteDirecte.h"
#include "TexteDecimal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>

#include <sqlite3.h>

using namespace LignesImport;

namespace {

const QString kInformation = QStringLiteral("Information");

QString nombre(qint64 n)
{
    return QString::number(n);
}

// The number a text holds, surrounding blanks ignored; nothing for a blank text or one that holds no number.
std::optional<qint64> lireNombre(QStringView texte)
{
    bool ok = false;
    const qint64 n = texte.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// The number columns of RHS, as Table2 names them.
const int kNombres[] = {Dependance, FauteuilR, Tmp1,     Tmp1 + 1, Tmp1 + 2,  Tmp1 + 3,  Tmp1 + 4, Tmp1 + 5,
                        Tmp1 + 6,   Tmp1 + 7,  Tmp1 + 8, Tmp1 + 9, Tmp1 + 10, Tmp1 + 11, NbActes,  Catalogue};

bool estNombre(int colonne)
{
    return std::find(std::begin(kNombres), std::end(kNombres), colonne) != std::end(kNombres);
}

// The 49 columns of RHS a summary is stored with, in the table's order (IdRhs is numbered by the database).
const std::vector<int>& colonnesRhs()
{
    static const std::vector<int> colonnes = [] {
        std::vector<int> c = {IdMvt, NumSem, Jours, DateC, CodeP, CodeM, CodeE};
        for (int i = 0; i < 5; ++i)
            c.push_back(Diag1 + i);
        c.push_back(Dependance);
        c.push_back(FauteuilR);
        for (int i = 0; i < 12; ++i)
            c.push_back(Tmp1 + i);
        for (const int k : {static_cast<int>(NbActes), static_cast<int>(Cmc), static_cast<int>(Ghj),
                            static_cast<int>(CodeRet), static_cast<int>(Actes), static_cast<int>(Catalogue)})
            c.push_back(k);
        for (int i = 5; i < 20; ++i)
            c.push_back(Diag1 + i);
        c.push_back(ZoneReservee);
        c.push_back(TypeActiv);
        return c;
    }();
    return colonnes;
}

QString listeColonnes(const std::vector<int>& colonnes)
{
    QStringList noms;
    for (const int c : colonnes)
        noms << nom(c);
    return noms.join(QStringLiteral(", "));
}

QString marques(std::size_t n)
{
    QStringList m;
    for (std::size_t i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

void supprimerTable(const Base::Connexion& c, const char* table)
{
    c.executer(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
}

qint64 compter(const Base::Connexion& c, const QString& sql)
{
    return c.valeur(sql).toLongLong();
}

std::optional<QSqlRecord> lireStocke(const Base::Connexion& c, const QString& idMvt, const QString& numSem)
{
    QSqlQuery q = c.executer(QStringLiteral("SELECT * FROM RHS WHERE IdMvt = ? AND NumSem = ?"), {idMvt, numSem});
    if (!q.next())
        return std::nullopt;
    return q.record();
}

bool memesValeurs(const std::optional<QSqlRecord>& a, const std::optional<QSqlRecord>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->count() != b->count())
        return false;
    for (int i = 0; i < a->count(); ++i)
        if (a->value(i) != b->value(i))
            return false;
    return true;
}

// The catalogue code of a parsed row from its format and week (WWYYYY), as the stored summaries hold it: other
// formats keep their text.
QString catalogueDe(QStringView format, QStringView numSem)
{
    const auto est = [&format](const char* code) {
        return format.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
    };
    if (est("M11") || est("M12"))
        return QStringLiteral("0");
    if (est("M13"))
        return lireNombre(numSem.mid(2, 4)).value_or(0) < 2003 ? QStringLiteral("1") : QStringLiteral("2");
    if (est("M14") || est("MB4"))
        return QStringLiteral("2");
    return format.toString();
}

// The movement key of a row as the stay card gives it: the stay and the unit, then the movement's fields when the
// activity type that decides the key carries them (datee), blanks otherwise.
QString cleDe(const Rangee& r, const QString& ligne, bool datee)
{
    return FormatsRHS::cleMouvement(r[IdSejour], r[Um], datee ? partieMouvement(ligne) : QStringView());
}

// Inserts rows of every column of the work tables (and the line's number).
QString insertionTravail(const QString& table)
{
    return QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(Base::identifiant(table), marques(NbColonnes + 1));
}

void lierRangee(RequeteDirecte& inserer, const Rangee& r, qint64 numero)
{
    for (int k = 0; k < NbColonnes; ++k)
        inserer.texte(k, r[k]);
    inserer.entier(NbColonnes, numero);
}

// The file read line after line until the function says stop. It is read again for each pass, never held whole: a
// file of a million lines costs the memory of its rows' places, not of its text. Files come from every system:
// CR LF, LF or a CR alone end a line.
template <typename Fonction> void parcourir(const QString& fichier, Fonction&& ligne)
{
    BasesOuvertes::verifier(fichier);
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Le fichier « %1 » ne peut pas être lu.").arg(QDir::toNativeSeparators(fichier)));
    Ansi::LecteurLignes lecteur(f);
    QByteArrayView vue;
    while (lecteur.suivante(vue))
        if (!ligne(vue))
            return;
}

// A line a block took: its index in the door's file, the block, and the acts' length the judging kept.
struct Prise
{
    quint32 indice;
    qint32 longueurActes;
    Bloc bloc;
};

// The row of a line taken, cut as its block cuts it, its acts as the judging kept them.
Rangee couper(const QString& ligne, const Prise& p)
{
    Rangee r = decouper(ligne, p.bloc);
    r[Actes] = r[Actes].first(std::min<qsizetype>(r[Actes].size(), p.longueurActes));
    return r;
}

// A stay number and identifier that lines of the file carry together (the key of its map, cleDePaire), and the
// stay of the database they name.
struct SejourBase;
struct PaireFichier
{
    // The greatest activity type of its lines taken.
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
    QString operator()(QStringView type)
    {
        for (const QString& t : m_types)
            if (t == type)
                return t;
        QString t = type.toString();
        if (m_types.size() < 16)
            m_types.push_back(t);
        return t;
    }

private:
    std::vector<QString> m_types;
};

const QChar kSeparateur(0x1F);

QString cleDePaire(QStringView idSejour, QStringView idPatient)
{
    QString cle = idSejour.toString();
    cle.append(kSeparateur).append(idPatient);
    return cle;
}

// A line kept until the other stays are stored.
struct Differee
{
    QString ligne;
    Prise prise;
    qint64 numero;
    PaireFichier* paire;
};

// A stay of the database that lines of the file name. The file gives it the greatest activity type of its lines
// (when one of its weeks is stored), and its lines are keyed from that type, as the stay card keys its movements.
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

    [[nodiscard]] bool contient(const QString& cle) const { return mouvements.contains(Casse::commeNocase(cle)); }
};

const QString kSejourAbsent = QStringLiteral("séjour absent de la base.");
const QString kSemaineEnregistree = QStringLiteral("semaine déjà enregistrée dans la base pour ce mouvement.");
const QString kZoneVide = QStringLiteral("   ");

} // namespace

// What the first pass found: each line taken, in the file's order; the count of each block and its rejection lines;
// the lines of M14/MB4 of another year than 2007; the lines by FINESS number; the stays the lines name; what the
// recoding needs to know of every row before it finishes any.
struct ImportRHS::Jugement
{
    std::vector<Prise> prises;
    std::array<qint64, 3> comptes{};
    std::array<QStringList, 3> rejets;
    qint64 pas2007 = 0;
    QHash<QString, qint64> parFiness;
    std::map<QString, PaireFichier> paires;
    Recodage::RecodageImport recodage;
    std::size_t nbLignes = 0;

    void noterPaire(const Rangee& r)
    {
        if (m_paireVue.nouveau({r[IdSejour], r[IdPatient]})) {
            const QString cle = cleDePaire(r[IdSejour], r[IdPatient]);
            auto it = paires.find(cle);
            if (it == paires.end())
                it = paires.emplace(cle, PaireFichier{{}, nullptr, {}}).first;
            m_paire = &it->second;
        }
        if (m_paire->type < r[TypeActiv])
            m_paire->type = m_types(r[TypeActiv]);
    }

private:
    DernierVu<2> m_paireVue;
    PaireFichier* m_paire = nullptr;
    TypesActivite m_types;
};

// Finishes a row as it is stored: the act catalogue, the movement key, one blank for no act, the recoded acts, and
// a blank reserved zone (nothing is kept there). The row's views then point into these buffers, until the next row.
class ImportRHS::Finition
{
public:
    explicit Finition(const Recodage::RecodageImport& recodage) : m_recodage(recodage) {}

    void finir(Rangee& r, const QString& idMvt, bool datee)
    {
        m_catalogue = catalogueDe(r[Catalogue], r[NumSem]);
        m_idMvt = idMvt;
        // The buffer is kept from one row to the next.
        m_actes.resize(0);
        if (r[Actes].trimmed().isEmpty())
            m_actes.append(u' ');
        else
            m_actes.append(r[Actes]);
        m_recodage.finir(m_idMvt, datee, r[NumSem], m_actes, m_catalogue);
        r[Catalogue] = m_catalogue;
        r[IdMvt] = m_idMvt;
        r[Actes] = m_actes;
        r[ZoneReservee] = kZoneVide;
    }

private:
    const Recodage::RecodageImport& m_recodage;
    QString m_catalogue;
    QString m_idMvt;
    QString m_actes;
};

ImportRHS::ImportRHS(const QString& connexion, Groupage::Interlocuteur& interlocuteur)
    : m_connexion(connexion), m_interlocuteur(interlocuteur)
{
}

QString ImportRHS::cheminRapport(const QString& fichier)
{
    // Only the file's own name decides: a dot in a folder's name must not send the report elsewhere.
    const qsizetype barre = fichier.lastIndexOf(QLatin1Char('/'));
    const qsizetype point = fichier.lastIndexOf(QLatin1Char('.'));
    if (point <= barre)
        return fichier + QStringLiteral(".err");
    return fichier.left(point + 1) + QStringLiteral("err");
}

void ImportRHS::refuser(qint64 numero, QStringView sejour, QStringView semaine, const QString& motif)
{
    m_refusees.push_back({numero, sejour.trimmed().toString(), semaine.toString(), motif});
}

void ImportRHS::ecarter(qint64 numero, QStringView sejour, QStringView semaine, const QString& motif)
{
    m_ecartees.push_back({numero, sejour.trimmed().toString(), semaine.toString(), motif});
}

qint64 ImportRHS::numeroUtilisateur(std::size_t indice) const
{
    if (m_origine.numeros.empty())
        return static_cast<qint64>(indice) + 1;
    return indice < m_origine.numeros.size() ? m_origine.numeros[indice] : 0;
}

QStringList ImportRHS::sectionsLignes(const QString& fichier) const
{
    QStringList sections;
    const auto section = [&](std::vector<LigneRefusee> lignes, const QString& titre, const QString& total) {
        if (lignes.empty())
            return;
        std::stable_sort(lignes.begin(), lignes.end(),
                         [](const LigneRefusee& a, const LigneRefusee& b) { return a.numero < b.numero; });
        sections << titre << QStringLiteral("Fichier=") + QDir::toNativeSeparators(fichier);
        for (const LigneRefusee& r : lignes)
            sections << QStringLiteral("Ligne %1, séjour %2, semaine %3 : %4")
                            .arg(r.numero > 0 ? QString::number(r.numero) : QStringLiteral("?"), r.sejour, r.semaine,
                                 r.motif);
        sections << total + nombre(static_cast<qint64>(lignes.size()));
    };
    section(m_refusees, QStringLiteral("[Lignes refusées]"), QStringLiteral("Total_Lignes_Refusees="));
    section(m_ecartees, QStringLiteral("[Lignes écartées]"), QStringLiteral("Total_Lignes_Ecartees="));
    return sections;
}

// Stores matched rows one at a time: the summary through the unique key of its movement and week, its movement
// once, and the activity type each stay will take. A row whose week is stored already is told apart from the same
// week twice in the file by the summary that holds the key: stored before this import or by it.
class ImportRHS::Stockage
{
public:
    enum class Issue { Stocke, Refuse, DejaStocke };

    Stockage(ImportRHS& porte, bool parSejour)
        : m_porte(porte), m_c(*porte.m_c), m_parSejour(parSejour),
          m_resume(m_c, QStringLiteral("INSERT INTO RHS (%1) VALUES (%2)")
                            .arg(listeColonnes(colonnesRhs()), marques(colonnesRhs().size()))),
          m_mouvement(m_c, QStringLiteral("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, "
                                          "DateSor, ModeSor, Destination) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                          "ON CONFLICT (IdMvt) DO NOTHING")),
          m_cle(m_c, QStringLiteral("SELECT IdRhs FROM RHS WHERE IdMvt = ? AND NumSem = ?")),
          m_avant(compter(m_c, QStringLiteral("SELECT coalesce(max(IdRhs), 0) FROM RHS")))
    {
    }

    // Room for the rows to come, taken once rather than grown by copies.
    void prevoir(std::size_t lignes) { m_stockes.reserve(lignes); }

    // typeSejour: the activity type the row gives its stay.
    Issue stocker(const Rangee& r, qint64 numero, QStringView typeSejour)
    {
        static const QString kHuitBlancs(8, QLatin1Char(' '));
        bool lisible = lireNombre(r[TypeActiv]).has_value();
        for (const int k : kNombres) {
            const std::optional<qint64> n = lireNombre(r[k]);
            lisible = lisible && n.has_value();
            m_nombres[k] = n.value_or(0);
        }
        if (!lisible) {
            ++bilan.refuses;
            m_porte.refuser(numero, r[IdSejour], r[NumSem], QStringLiteral("un nombre attendu manque dans le résumé."));
            return Issue::Refuse;
        }
        int position = 0;
        for (const int k : colonnesRhs()) {
            if (estNombre(k))
                m_resume.entier(position++, m_nombres[k]);
            else if (k > Diag1 + 4 && k < ZoneReservee && r[k].isEmpty())
                m_resume.texte(position++, kHuitBlancs);
            else
                m_resume.texte(position++, r[k]);
        }
        if (!m_resume.inserer())
            return dejaPris(r, numero);
        m_stockes.push_back({sqlite3_last_insert_rowid(RequeteDirecte::poignee(m_c)), numero});
        ++bilan.stockes;

        if (m_sejourVu.nouveau({r[IdSejour], r[IdPatient]}))
            m_sejour = m_sejours
                           .try_emplace(cleDePaire(r[IdSejour], r[IdPatient]),
                                        Sejour{r[IdPatient].toString(), r[IdSejour].toString(), m_types(typeSejour)})
                           .first;
        // A stay listed with several activity types: by stay the greatest wins, by patient the first one inserted
        // stays.
        if (m_parSejour ? typeSejour > m_sejour->second.type : typeSejour < m_sejour->second.type)
            m_sejour->second.type = m_types(typeSejour);

        // Movements already sent: their insert would do nothing, as the key compares them without regard to case.
        if (!m_mouvementVu.nouveau({r[IdMvt]}))
            return Issue::Stocke;
        const QString cleMouvement = Casse::commeNocase(r[IdMvt].toString());
        if (m_mouvements.contains(cleMouvement))
            return Issue::Stocke;
        m_mouvements.insert(cleMouvement);
        position = 0;
        for (const int k : {int(IdMvt), int(IdSejour), int(Um), int(DateEnt), int(ModeEnt), int(Provenance),
                            int(DateSor), int(ModeSor), int(Destination)})
            m_mouvement.texte(position++, r[k]);
        m_mouvement.executer();
        return Issue::Stocke;
    }

    // The stays take the activity types their rows gave: updated by stay, inserted by patient (a stay that exists
    // already keeps its row, its activity type included).
    void ecrireSejours(const QString& NumAdminSej)
    {
        if (m_parSejour) {
            Base::Requete maj(m_c, QStringLiteral("UPDATE SEJOUR SET TypeActiv = ? WHERE IdSejour = ? AND "
                                                  "trim(NumAdminSejour) = trim(?) COLLATE NOCASE"));
            for (const auto& [cle, sejour] : m_sejours)
                maj.executer({*lireNombre(sejour.type), sejour.idSejour, sejour.idPatient});
            return;
        }
        Base::Requete inserer(m_c, QStringLiteral("INSERT INTO SEJOUR (NumAdmin, IdSejour, TypeActiv, NumAdminSejour) "
                                                  "VALUES (?, ?, ?, ?) ON CONFLICT (IdSejour) DO NOTHING"));
        for (const auto& [cle, sejour] : m_sejours)
            inserer.executer({sejour.idPatient, sejour.idSejour, *lireNombre(sejour.type), NumAdminSej});
    }

    Bilan bilan;

private:
    // The insert met the key of a stored summary: one stored by this import is the same week twice in the file
    // (the first one stays, the second is refused and named); one stored before was taken out.
    Issue dejaPris(const Rangee& r, qint64 numero)
    {
        m_cle.texte(0, r[IdMvt]);
        m_cle.texte(1, r[NumSem]);
        qint64 id = 0;
        while (m_cle.suivant())
            id = m_cle.vue(0).toLongLong();
        if (id <= m_avant)
            return Issue::DejaStocke;
        const auto it = std::lower_bound(m_stockes.cbegin(), m_stockes.cend(), std::pair<qint64, qint64>{id, 0});
        const qint64 premiere = it != m_stockes.cend() && it->first == id ? it->second : 0;
        ++bilan.refuses;
        m_porte.refuser(numero, r[IdSejour], r[NumSem],
                        QStringLiteral("la même semaine du même mouvement est déjà prise à la ligne %1.")
                            .arg(premiere > 0 ? QString::number(premiere) : QStringLiteral("?")));
        return Issue::Refuse;
    }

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
    TypesActivite m_types;
    std::array<qint64, NbColonnes> m_nombres{};
    std::map<QString, Sejour> m_sejours;
    DernierVu<2> m_sejourVu;
    std::map<QString, Sejour>::iterator m_sejour;
    QSet<QString> m_mouvements;
    DernierVu<1> m_mouvementVu;
};

// The storing of a file by stay, row after row as the last pass cuts them: a row is stored when a stay of its number
// has its administrative stay number; a line whose stay is not there, or whose week is, is left out and named. The
// rows are keyed as the stay card keys their movements, from the activity type the file gives the stay; a stay
// whose new type changes whether its keys carry dates has its lines kept until the others are stored, then its
// movements and summaries take the keys of that type, as the card gives them, and its lines are stored under them.
// The report's counts are kept as the rows go.
class ImportRHS::ParSejour
{
public:
    ParSejour(ImportRHS& porte, std::map<QString, PaireFichier>& paires, std::size_t lignes,
              const Recodage::RecodageImport& recodage)
        : m_porte(porte), m_c(*porte.m_c), m_stockage(porte, true), m_finition(recodage), m_paires(paires)
    {
        m_stockage.prevoir(lignes);
        apparier();
    }

    // A row of the file as the last pass cut it, unfinished; its views point into the line.
    void ligne(Rangee& r, const QString& texte, const Prise& p, qint64 numero)
    {
        if (m_paireVue.nouveau({r[IdSejour], r[IdPatient]})) {
            const auto it = m_paires.find(cleDePaire(r[IdSejour], r[IdPatient]));
            // Every line taken was noted by the first pass: another one means the file changed meanwhile.
            if (it == m_paires.end())
                throw Erreur(QStringLiteral("Le fichier a changé pendant l'importation."));
            m_paire = &it->second;
        }
        if (!m_paire->sejour) {
            m_porte.ecarter(numero, r[IdSejour], r[NumSem], m_paire->motif);
            return;
        }
        SejourBase& s = *m_paire->sejour;
        if (s.cles == SejourBase::Cles::Changees) {
            s.differees.push_back({texte, p, numero, m_paire});
            return;
        }
        (void)stocker(r, texte, numero, *m_paire, s.cles == SejourBase::Cles::Datees, true);
    }

    Bilan terminer(QStringList& rapport)
    {
        for (auto& [id, s] : m_sejours)
            if (!s.differees.empty())
                changerCles(s);
        EcrireEnteteImportTable(rapport);
        rapport << QStringLiteral("Patient_Concerne=") + nombre(static_cast<qint64>(m_patients.size()));
        rapport << QStringLiteral("Sejour_Trouve=") +
                       nombre(static_cast<qint64>(std::count_if(m_paires.cbegin(), m_paires.cend(),
                                                                [](const auto& p) { return p.second.trouvee; })));
        rapport << QStringLiteral("Mouvement_Trouve=") + nombre(static_cast<qint64>(m_mouvementsTrouves.size()));
        rapport << QStringLiteral("Rhs_Trouve=") + nombre(m_stockage.bilan.nouveaux);
        m_stockage.ecrireSejours({});
        return m_stockage.bilan;
    }

private:
    // Each stay number and identifier of the file looked up once: the stay it names, its activity type, its
    // movements.
    void apparier()
    {
        // Our exports write the administrative stay number left-aligned, other files may hold it right-aligned.
        RequeteDirecte sejour(m_c, QStringLiteral("SELECT s.IdSejour, trim(s.NumAdminSejour) = trim(?) COLLATE NOCASE, "
                                                  "s.TypeActiv, p.IdPat, trim(s.NumAdminSejour) FROM SEJOUR s "
                                                  "LEFT JOIN PATIENT p ON p.IdPat = s.NumAdmin WHERE s.IdSejour = ?"));
        for (auto& [cle, paire] : m_paires) {
            const qsizetype separateur = cle.indexOf(kSeparateur);
            sejour.texte(0, QStringView(cle).sliced(separateur + 1));
            sejour.texte(1, QStringView(cle).first(separateur));
            std::optional<QString> id;
            bool sien = false;
            QString type;
            QString patient;
            QString numero;
            while (sejour.suivant()) {
                id = sejour.colonne(0);
                sien = sejour.vue(1) == u"1";
                type = sejour.colonne(2);
                patient = sejour.colonne(3);
                numero = sejour.colonne(4);
            }
            if (!id) {
                paire.motif = kSejourAbsent;
                continue;
            }
            if (!sien) {
                paire.motif = QStringLiteral("le séjour de la base a le numéro administratif « %1 ».").arg(numero);
                continue;
            }
            // Patients as the database names them: a stay's patient counts once whatever the lines spell.
            if (!patient.isEmpty())
                m_patients.insert(patient);
            const auto [it, nouveau] = m_sejours.try_emplace(*id);
            SejourBase& s = it->second;
            if (nouveau) {
                s.idSejour = *id;
                s.typeStocke = m_types(type);
            }
            if (s.type < paire.type)
                s.type = paire.type;
            paire.sejour = &s;
        }
        for (auto& [id, s] : m_sejours) {
            const bool datee = FormatsRHS::porteMouvement(s.type);
            if (datee != FormatsRHS::porteMouvement(s.typeStocke))
                s.cles = SejourBase::Cles::Changees;
            else
                s.cles = datee ? SejourBase::Cles::Datees : SejourBase::Cles::SansDates;
            lireMouvements(s);
        }
    }

    void lireMouvements(SejourBase& s)
    {
        if (!m_mouvementsDuSejour)
            m_mouvementsDuSejour.emplace(m_c, QStringLiteral("SELECT IdMvt FROM MVT WHERE IdSejour = ?"));
        s.mouvements.clear();
        m_mouvementsDuSejour->texte(0, s.idSejour);
        while (m_mouvementsDuSejour->suivant())
            s.mouvements << Casse::commeNocase(m_mouvementsDuSejour->colonne(0));
        // What was found for the last rows may name keys that changed.
        m_cleVue.oublier();
    }

    // Keys, finishes and stores the row under its stay. repli: a line may go to a stored movement of its stay that
    // holds the other kind of key: older databases keyed some movements by their fields whatever the stay's type,
    // or kept the fields under a key without them, and their exports must come back to the same movement.
    Stockage::Issue stocker(Rangee& r, const QString& texte, qint64 numero, PaireFichier& paire, bool datee, bool repli)
    {
        SejourBase& s = *paire.sejour;
        static const QString kHuitBlancs(8, QLatin1Char(' '));
        static const QString kUnBlanc(1, QLatin1Char(' '));
        // The movement's fields count even for a key without them: the key of the other kind they make may be the
        // stored one.
        if (m_cleVue.nouveau({r[IdSejour], r[Um], partieMouvement(texte)})) {
            m_cle = cleDe(r, texte, datee);
            m_datee = datee;
            if (repli && !s.mouvements.isEmpty() && !s.contient(m_cle)) {
                const QString autre = cleDe(r, texte, !datee);
                if (s.contient(autre)) {
                    m_cle = autre;
                    m_datee = !datee;
                }
            }
        }
        // A movement keyed without dates stores none, as the card stores it.
        if (!m_datee)
            for (const int k :
                 {int(DateEnt), int(ModeEnt), int(Provenance), int(DateSor), int(ModeSor), int(Destination)})
                r[k] = k == DateEnt || k == DateSor ? kHuitBlancs : kUnBlanc;
        m_finition.finir(r, m_cle, m_datee);
        ++m_stockage.bilan.trouves;
        const Stockage::Issue issue = m_stockage.stocker(r, numero, s.type);
        if (issue == Stockage::Issue::DejaStocke) {
            m_porte.ecarter(numero, r[IdSejour], r[NumSem], kSemaineEnregistree);
            return issue;
        }
        ++m_stockage.bilan.nouveaux;
        paire.trouvee = true;
        // The key holds the stay, the unit and every field of the movement, each at its width: the same key, the
        // same movement.
        if (m_mouvementTrouveVue.nouveau({r[IdMvt]}))
            m_mouvementsTrouves.insert(r[IdMvt].toString());
        return issue;
    }

    // A stay whose lines give it a type that changes whether its keys carry dates: in one savepoint its movements
    // and summaries take the keys of that type, as the card gives them, then its lines are stored under them. When
    // none of them is stored (every week there already), the stay is left as it was. Its lines are refused when two
    // of its movements would get one key, and a line is refused when its key would make a second movement of a unit
    // the stay has (the stored one lacks the line's dates): its weeks would be split between them.
    void changerCles(SejourBase& s)
    {
        m_c.executer(QStringLiteral("SAVEPOINT cles_sejour"));
        bool garder = false;
        const QString unite = CorrectionSejour::RecleSejour(m_c, s.idSejour, s.type);
        if (!unite.isEmpty()) {
            for (const Differee& d : s.differees) {
                const Rangee r = couper(d.ligne, d.prise);
                ++m_stockage.bilan.refuses;
                m_porte.refuser(d.numero, r[IdSejour], r[NumSem],
                                QStringLiteral("le type d'activité %1 ne peut pas être donné au séjour (type %2 dans "
                                               "la base) : deux de ses mouvements de l'unité « %3 » auraient la même "
                                               "clé.")
                                    .arg(s.type, s.typeStocke, unite));
            }
        } else {
            lireMouvements(s);
            QSet<QString> unites;
            for (const QString& cle : std::as_const(s.mouvements))
                unites.insert(cle.mid(7, 4));
            const bool datee = FormatsRHS::porteMouvement(s.type);
            for (const Differee& d : s.differees) {
                Rangee r = couper(d.ligne, d.prise);
                if (datee) {
                    const QString cle = cleDe(r, d.ligne, true);
                    if (!s.contient(cle) && unites.contains(Casse::commeNocase(cle.mid(7, 4)))) {
                        ++m_stockage.bilan.refuses;
                        m_porte.refuser(d.numero, r[IdSejour], r[NumSem],
                                        QStringLiteral("le type d'activité %1 donne ses dates au mouvement, mais le "
                                                       "mouvement de l'unité « %2 » du séjour n'a pas dans la base les "
                                                       "dates de la ligne : donnez-les sur la fiche du séjour.")
                                            .arg(s.type, r[Um].trimmed()));
                        continue;
                    }
                }
                if (stocker(r, d.ligne, d.numero, *d.paire, datee, false) == Stockage::Issue::Stocke)
                    garder = true;
            }
        }
        if (!garder)
            m_c.executer(QStringLiteral("ROLLBACK TO cles_sejour"));
        m_c.executer(QStringLiteral("RELEASE cles_sejour"));
        s.differees.clear();
        s.differees.shrink_to_fit();
    }

    ImportRHS& m_porte;
    const Base::Connexion& m_c;
    Stockage m_stockage;
    Finition m_finition;
    std::map<QString, PaireFichier>& m_paires;
    std::map<QString, SejourBase> m_sejours;
    std::optional<RequeteDirecte> m_mouvementsDuSejour;
    DernierVu<2> m_paireVue;
    PaireFichier* m_paire = nullptr;
    DernierVu<3> m_cleVue;
    QString m_cle;
    bool m_datee = true;
    DernierVu<1> m_mouvementTrouveVue;
    QSet<QString> m_patients;
    TypesActivite m_types;
    QSet<QString> m_mouvementsTrouves;
};

ResultatImport ImportRHS::Import_Fic_Sejour(QString& Fic_Sej, int iMode, int iMethode, const QString& sAnnee,
                                            const QString& NumAdminSej, bool sejourNouveau)
{
    QStringList rapport;
    QString cheminRap;
    m_refusees = m_origine.refusees;
    m_ecartees.clear();
    const QString source = m_origine.fichier.isEmpty() ? Fic_Sej : m_origine.fichier;
    int arret = 0;
    // The report holds what was done, whatever ends the call; the lines refused follow its fixed part, unless the
    // user stopped at the FINESS question.
    const auto ecrireRapport = qScopeGuard([&] {
        if (!rapport.isEmpty() && arret == 0)
            rapport << sectionsLignes(source);
        if (rapport.isEmpty() || Ansi::ecrireLignes(cheminRap, rapport))
            return;
        m_interlocuteur.message(QStringLiteral("Le rapport d'importation « %1 » ne peut pas être écrit.")
                                    .arg(QDir::toNativeSeparators(cheminRap)),
                                kInformation, Icone::Exclamation);
    });
    try {
        const QString dossierFonction = FichiersTravail::dossierFonction(sAnnee);
        m_c = std::make_unique<Base::Connexion>(m_connexion);

        cheminRap = Environnement::trouverFichier(cheminRapport(Fic_Sej));
        if (QFileInfo::exists(cheminRap) && !QFile::remove(cheminRap))
            throw Erreur(QStringLiteral("Le rapport d'importation « %1 » ne peut pas être remplacé.")
                             .arg(QDir::toNativeSeparators(cheminRap)));

        // One file whatever the case of its name: the save's copy of "$rhs.grp" takes the place of the one an import
        // left of "$Rhs.grp", rather than leave that earlier file's lines beside it.
        const QString copie = Environnement::trouverFichier(Fic_Sej + QStringLiteral(".txt"));
        // The door's input is a work file the program wrote: its copy costs no second writing of the lines.
        Module6::CopierFichierTravail(Environnement::trouverFichier(Fic_Sej), copie);
        Fic_Sej = copie;

        qint32 nbErrBloq = 0;
        qint32 nbErrNonBloq = 0;
        qint32 nbErrForm = 0;
        qint32 nbLus = 1;
        if (iMethode != 3)
            Module6::LireCompteursGroupage(
                Environnement::trouverFichier(dossierFonction + QStringLiteral("/Quorl.ini")), nbErrBloq, nbErrNonBloq,
                nbErrForm, nbLus);
        if (qint64(nbLus) - (qint64(nbErrBloq) + qint64(nbErrForm)) <= 0)
            return {0, RaisonImport::Compteurs, {}};

        const QString nomCopie = QFileInfo(copie).fileName();
        if (iMode == 0) {
            if (!m_c->valeur(QStringLiteral("SELECT EXISTS (SELECT 1 FROM PATIENT)")).toBool()) {
                m_interlocuteur.message(QStringLiteral("0 patient présent dans la Base."), kInformation,
                                        Icone::Information);
                return {3, RaisonImport::Aucune, {}};
            }
            Fic_Sej = nomCopie;
            Bilan b;
            ImporterFichierVersTable(rapport, copie, arret, Suite::StockageParSejour, &b);
            if (arret != 0)
                return {0, RaisonImport::FinessRefuse, {}};
            return {0,
                    RaisonImport::Aucune,
                    {},
                    b.stockes,
                    static_cast<qint64>(m_refusees.size()),
                    static_cast<qint64>(m_ecartees.size())};
        }
        if (iMode == 1) {
            Fic_Sej = nomCopie;
            const qint64 lignes = ImporterFichierVersTable(rapport, copie, arret, Suite::Rien);
            if (arret != 0)
                return {0, RaisonImport::FinessRefuse, {}};
            const Bilan b = ImporterTableSurPatient(rapport, NumAdminSej, sejourNouveau);
            if (lignes == 0)
                return {0, RaisonImport::LigneRejetee, {}};
            if (b.trouves == 0)
                return {0, RaisonImport::Patient, {}};
            if (b.autrePatient > 0)
                return {0, RaisonImport::SejourAutrePatient, {}};
            if (b.nouveaux == 0)
                return {0, RaisonImport::SemaineStockee, {}};
            if (b.stockes < b.nouveaux)
                return {0, RaisonImport::ResumeRefuse, {}};
            return {1, RaisonImport::Aucune, {}, 0, 0, 0, b.idSejour};
        }
        if (iMethode == 2) {
            Fic_Sej = nomCopie;
            ImporterFichierVersTable(rapport, copie, arret, Suite::LignesGardees);
            if (arret != 0)
                return {0, RaisonImport::FinessRefuse, {}};
            qsizetype lignes = 0;
            const qsizetype corriges = ModifierRHS(rapport, lignes);
            if (lignes == 0)
                return {0, RaisonImport::LigneRejetee, {}};
            if (corriges < lignes)
                return {0, RaisonImport::CorrectionEchouee, {}};
            return {1, RaisonImport::Aucune, {}};
        }
        return {0, RaisonImport::Aucune, {}};
    } catch (const Erreur& e) {
        return {-1, RaisonImport::Echec, e.description()};
    }
}

qint64 ImportRHS::ImporterFichierVersTable(QStringList& rapport, const QString& fichier, int& arret, Suite suite,
                                           Bilan* bilan)
{
    rapport << QStringLiteral("[Import Fichier vers Table]");
    Jugement j;
    jugerLignes(fichier, j);
    const bool finir = ecrireComptes(rapport, j);
    if (finir)
        j.recodage.lirePaires();
    else
        arret = 1;

    // One transaction: the work tables and, for a file, the storing are all there or none of them is. A file's rows
    // are stored as they are finished, and kept in no work table: nothing reads them afterwards, and writing them
    // would double what the import writes. Those of an earlier import go all the same.
    const Base::Connexion& c = *m_c;
    Base::Transaction t(c);
    for (const char* table : {"Table1", "Table2", "Table3"})
        supprimerTable(c, table);
    // Table1 keeps the lines as the file holds them when the user stopped, and for a correction.
    if (!finir || suite == Suite::LignesGardees)
        garderLignes(fichier, j.nbLignes);
    std::optional<RequeteDirecte> table2;
    std::optional<ParSejour> parSejour;
    if (finir && suite == Suite::StockageParSejour) {
        parSejour.emplace(*this, j.paires, j.prises.size(), j.recodage);
    } else {
        c.executer(creation(QStringLiteral("Table2")));
        table2.emplace(c, insertionTravail(QStringLiteral("Table2")));
    }
    finirRangees(fichier, j, finir, table2 ? &*table2 : nullptr, parSejour ? &*parSejour : nullptr);
    if (parSejour) {
        const Bilan b = parSejour->terminer(rapport);
        if (bilan)
            *bilan = b;
    }
    t.valider();
    return static_cast<qint64>(j.prises.size());
}

void ImportRHS::jugerLignes(const QString& fichier, Jugement& j)
{
    constexpr Bloc kBlocs[] = {Bloc::M11, Bloc::M12M13, Bloc::M14MB4};
    // No block but M12/M13 takes a line it does not count, and that one only lines it refuses: a line judged good
    // belongs to a block that runs.
    QString l;
    const auto juger1 = [&](QByteArrayView ligne) {
        const std::size_t i = j.nbLignes++;
        Ansi::decoder(ligne, l);
        ++j.parFiness[l.mid(12, 9)];
        std::optional<Bloc> preneur;
        for (const Bloc bloc : kBlocs) {
            if (compte(bloc, l))
                ++j.comptes[static_cast<std::size_t>(bloc)];
            if (prend(bloc, l))
                preneur = bloc;
        }
        if (compte(Bloc::M14MB4, l) && anneeSemaine(l) != QLatin1String("2007"))
            ++j.pas2007;
        if (!preneur) {
            const auto [sejour, semaine] = sejourEtSemaine(l);
            refuser(numeroUtilisateur(i), sejour, semaine, motifNonPrise(l));
            return;
        }
        Rangee r = decouper(l, *preneur);
        const QString motif = juger(l, r);
        if (!motif.isEmpty()) {
            j.rejets[static_cast<std::size_t>(*preneur)] << ligneRejet(r, *preneur);
            const auto [sejour, semaine] = sejourEtSemaine(l);
            refuser(numeroUtilisateur(i), sejour, semaine, motif);
            return;
        }
        j.prises.push_back({static_cast<quint32>(i), static_cast<qint32>(r[Actes].size()), *preneur});
        j.noterPaire(r);
        j.recodage.noter(r[IdSejour], r[Um], partieMouvement(l), r[NumSem], catalogueDe(r[Catalogue], r[NumSem]));
    };
    // Empty lines at the end are no lines: blank lines wait until a line that is not blank follows them.
    std::vector<QByteArray> blanches;
    parcourir(fichier, [&](QByteArrayView ligne) {
        if (ligne.trimmed().isEmpty()) {
            blanches.push_back(ligne.toByteArray());
            return true;
        }
        for (const QByteArray& b : blanches)
            juger1(b);
        blanches.clear();
        juger1(ligne);
        return true;
    });
}

bool ImportRHS::ecrireComptes(QStringList& rapport, const Jugement& j)
{
    for (const Bloc bloc : {Bloc::M11, Bloc::M12M13, Bloc::M14MB4}) {
        const auto b = static_cast<std::size_t>(bloc);
        if (j.comptes[b] == 0)
            continue;
        rapport << enteteBloc(bloc) + nombre(j.comptes[b]);
        rapport << j.rejets[b];
    }
    rapport << QString() << QStringLiteral("Total_RHS_Correct=") + nombre(static_cast<qint64>(j.prises.size()));
    rapport << QString() << QStringLiteral("Total_RHS_M14 mais pas 2007=") + nombre(j.pas2007);

    // The pairs of a line and an establishment row of another FINESS number: the text is bound as the line's
    // substring would compare, an empty one for a short line.
    qint64 autres = 0;
    {
        RequeteDirecte differents(*m_c, QStringLiteral("SELECT count(*) FROM ETABLISSEMENT WHERE Finess <> ?"));
        for (auto it = j.parFiness.cbegin(); it != j.parFiness.cend(); ++it) {
            differents.texte(0, it.key());
            while (differents.suivant())
                autres += it.value() * differents.vue(0).toLongLong();
        }
    }
    const QString totalFiness =
        QStringLiteral("Total_RHS avec FINESS différent entre FICHIER et BASE=") + nombre(autres);
    if (autres > 0) {
        const QString question =
            nombre(autres) + QStringLiteral(" RHS avec FINESS différent de celui de la base\r\n"
                                            "Vérifier la valeur du FINESS dans le menu 'Préférences' du logiciel."
                                            "\r\n\r\nContinuer l'importation ?");
        if (m_interlocuteur.question(question, kInformation, Icone::Information,
                                     Groupage::Interlocuteur::Boutons::OuiNon,
                                     Groupage::Interlocuteur::Reponse::Oui) != Groupage::Interlocuteur::Reponse::Oui) {
            rapport << totalFiness << QStringLiteral(" ");
            return false;
        }
    }
    rapport << totalFiness;
    return true;
}

void ImportRHS::garderLignes(const QString& fichier, std::size_t nbLignes) const
{
    const Base::Connexion& c = *m_c;
    c.executer(QStringLiteral("CREATE TABLE Table1 (F1 TEXT)"));
    RequeteDirecte inserer(c, QStringLiteral("INSERT INTO Table1 (F1) VALUES (?)"));
    QString l;
    std::size_t n = 0;
    parcourir(fichier, [&](QByteArrayView ligne) {
        if (n++ == nbLignes)
            return false;
        Ansi::decoder(ligne, l);
        inserer.texte(0, l);
        inserer.executer();
        return true;
    });
}

void ImportRHS::finirRangees(const QString& fichier, const Jugement& j, bool finir, RequeteDirecte* table2,
                             ParSejour* parSejour) const
{
    Finition finition(j.recodage);
    QString l;
    std::size_t k = 0;
    std::size_t i = 0;
    parcourir(fichier, [&](QByteArrayView ligne) {
        if (k == j.prises.size())
            return false;
        if (i++ != j.prises[k].indice)
            return true;
        const Prise& p = j.prises[k++];
        Ansi::decoder(ligne, l);
        Rangee r = couper(l, p);
        const qint64 numero = numeroUtilisateur(p.indice);
        if (parSejour) {
            parSejour->ligne(r, l, p, numero);
            return true;
        }
        // A summary of the entry form: its line carries the movement's fields only for the types that carry them.
        if (finir) {
            const bool datee = FormatsRHS::porteMouvement(r[TypeActiv]);
            finition.finir(r, cleDe(r, l, datee), datee);
        }
        lierRangee(*table2, r, numero);
        table2->executer();
        return true;
    });
    // The work copy changed under the import: what was judged is no longer what would be stored.
    if (k != j.prises.size())
        throw Erreur(
            QStringLiteral("Le fichier « %1 » a changé pendant l'importation.").arg(QDir::toNativeSeparators(fichier)));
}

void ImportRHS::EcrireEnteteImportTable(QStringList& rapport)
{
    rapport << QStringLiteral("[Import Table vers Table]");
}

void ImportRHS::verifierSejours(QStringList& rapport, bool sejourNouveau, Bilan& b)
{
    const Base::Connexion& c = *m_c;
    struct Pris
    {
        QString idSejour;
        QString idPatient;
        bool sien;
    };
    std::vector<Pris> pris;
    {
        // Identifiers are stored completed to 20 with blanks, or without them.
        QSqlQuery q = c.executer(QStringLiteral(
            "SELECT DISTINCT t.IdSejour, t.IdPatient, rtrim(s.NumAdmin) = rtrim(t.IdPatient) COLLATE NOCASE "
            "FROM Table1 t JOIN SEJOUR s ON s.IdSejour = t.IdSejour ORDER BY t.IdSejour, t.IdPatient"));
        while (q.next())
            pris.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toBool()});
    }
    if (pris.empty())
        return;
    std::optional<QString> prochain;
    if (sejourNouveau) {
        // Past the stays stored and those the other lines create.
        QString raison;
        prochain = NumeroSuivant::sejour(
            c, raison, QStringLiteral("SELECT IdSejour FROM SEJOUR UNION ALL SELECT IdSejour FROM Table1"));
        if (!prochain)
            throw Erreur(raison);
    }
    for (const Pris& p : pris) {
        if (sejourNouveau) {
            if (!prochain)
                throw Erreur(QStringLiteral("Vous avez atteint le Numéro de séjour maximum"));
            const QString numero = prochain->rightJustified(7, QLatin1Char(' '));
            // The key starts with the stay number: the rest of it, the movement, stays as the line made it.
            c.executer(QStringLiteral("UPDATE Table1 SET IdSejour = ?, IdMvt = ? || substr(IdMvt, 8) "
                                      "WHERE IdSejour = ? AND IdPatient = ?"),
                       {numero, numero, p.idSejour, p.idPatient});
            b.idSejour = numero;
            prochain = TexteDecimal::plusUn(*prochain, 7);
            continue;
        }
        if (p.sien)
            continue;
        QSqlQuery q = c.executer(QStringLiteral("SELECT NumSem, %1 FROM Table1 WHERE IdSejour = ? AND IdPatient = ? "
                                                "ORDER BY rowid")
                                     .arg(QLatin1String(kNumLigne)),
                                 {p.idSejour, p.idPatient});
        while (q.next()) {
            rapport << QStringLiteral("Prb >> IPP:") + p.idPatient.trimmed() + QStringLiteral(", n°SSR:") +
                           p.idSejour.trimmed() + QStringLiteral(", NumSem:") + q.value(0).toString() +
                           QStringLiteral(" : séjour d'un autre patient");
            refuser(q.value(1).toLongLong(), p.idSejour, q.value(0).toString(),
                    QStringLiteral("le séjour appartient à un autre patient."));
        }
        b.autrePatient += c.executer(QStringLiteral("DELETE FROM Table1 WHERE IdSejour = ? AND IdPatient = ?"),
                                     {p.idSejour, p.idPatient})
                              .numRowsAffected();
    }
}

ImportRHS::Bilan ImportRHS::ImporterTableSurPatient(QStringList& rapport, const QString& NumAdminSej,
                                                    bool sejourNouveau)
{
    EcrireEnteteImportTable(rapport);
    const Base::Connexion& c = *m_c;
    // All or nothing: a failure leaves the database as it was before the storing.
    Base::Transaction t(c);
    supprimerTable(c, "Table1");
    supprimerTable(c, "Table3");
    c.executer(creation(QStringLiteral("Table1")));
    // Every row copied as it stands (the engine moves the records whole), then the rows that match no patient taken
    // out. Identifiers are stored completed to 20 with blanks, or without them.
    const qint64 copies = c.executer(QStringLiteral("INSERT INTO Table1 SELECT * FROM Table2")).numRowsAffected();
    Stockage stockage(*this, false);
    Bilan& b = stockage.bilan;
    b.trouves = copies - c.executer(QStringLiteral("DELETE FROM Table1 AS t WHERE NOT EXISTS (SELECT 1 FROM PATIENT p "
                                                   "WHERE p.IdPat IN (t.IdPatient, rtrim(t.IdPatient)) AND "
                                                   "CAST(p.Sexe AS TEXT) = t.Sexe AND p.DateN = t.DateN)"))
                             .numRowsAffected();
    rapport << QStringLiteral("Patient_Concerne=") +
                   nombre(compter(c, QStringLiteral("SELECT count(DISTINCT IdPatient) FROM Table1")));
    verifierSejours(rapport, sejourNouveau, b);
    b.nouveaux = b.trouves - b.autrePatient -
                 c.executer(QStringLiteral("DELETE FROM Table1 WHERE EXISTS (SELECT 1 FROM RHS r WHERE "
                                           "r.IdMvt = Table1.IdMvt AND r.NumSem = Table1.NumSem)"))
                     .numRowsAffected();
    rapport << QStringLiteral("Sejour_Trouve=") +
                   nombre(compter(c, QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT IdPatient, IdSejour, "
                                                    "TypeActiv FROM Table1)")));
    rapport << QStringLiteral("Mouvement_Trouve=") +
                   nombre(compter(c, QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT IdSejour, IdMvt, Um, "
                                                    "DateEnt, ModeEnt, Provenance, DateSor, ModeSor, Destination "
                                                    "FROM Table1)")));
    rapport << QStringLiteral("Rhs_Trouve=") + nombre(b.nouveaux);
    {
        QStringList toutes;
        for (int k = 0; k < NbColonnes; ++k)
            toutes << nom(k);
        toutes << QLatin1String(kNumLigne);
        RequeteDirecte lire(c, QStringLiteral("SELECT %1 FROM Table1 ORDER BY rowid").arg(toutes.join(u',')));
        Rangee r;
        while (lire.suivant()) {
            for (int k = 0; k < NbColonnes; ++k)
                r[k] = lire.vue(k);
            (void)stockage.stocker(r, lire.vue(NbColonnes).toLongLong(), r[TypeActiv]);
        }
    }
    stockage.ecrireSejours(NumAdminSej);
    t.valider();
    return b;
}

qsizetype ImportRHS::ModifierRHS(QStringList& rapport, qsizetype& lignes)
{
    rapport << QStringLiteral("[Modifier_RHS]");
    const Base::Connexion& c = *m_c;
    std::vector<QSqlRecord> rangees;
    {
        Base::Requete q(c, QStringLiteral("SELECT * FROM Table2 ORDER BY rowid"));
        q.executer();
        while (q.suivant())
            rangees.push_back(q.ligne());
    }
    lignes = static_cast<qsizetype>(rangees.size());
    qsizetype corriges = 0;
    for (const QSqlRecord& r : rangees) {
        const QString idMvt = r.value(QStringLiteral("IdMvt")).toString();
        const QString numSem = r.value(QStringLiteral("NumSem")).toString();
        const std::optional<QSqlRecord> avant = lireStocke(c, idMvt, numSem);
        if (!MajRHSDepuisEnreg(r)) {
            rapport << QStringLiteral("Modification terminée avec succés");
            ++corriges;
            continue;
        }
        m_interlocuteur.message(QStringLiteral("Echec de la modification.\r\nRetour aux valeurs précédentes"),
                                kInformation, Icone::Information);
        // The update was rolled back: the stored row must read as it did before.
        std::optional<QSqlRecord> apres;
        bool relu = true;
        try {
            apres = lireStocke(c, idMvt, numSem);
        } catch (const Erreur&) {
            relu = false;
        }
        // Without a stored summary of that key nothing was put back: no success may be told.
        if (relu && avant && memesValeurs(avant, apres))
            m_interlocuteur.message(QStringLiteral("Reconstruction terminé avec succés"), kInformation,
                                    Icone::Information);
        else
            m_interlocuteur.message(QStringLiteral("Echec de la reconstruction.\r\n(Supprimer le RHS depuis la liste)"),
                                    kInformation, Icone::Information);
    }
    return corriges;
}

bool ImportRHS::MajRHSDepuisEnreg(const QSqlRecord& rangee)
{
    static const QString kSql = [] {
        QStringList ensembles;
        for (const int k : colonnesRhs()) {
            if (k == NumSem)
                continue;
            ensembles << nom(k) + (k == ZoneReservee ? QStringLiteral(" = '   '") : QStringLiteral(" = ?"));
        }
        return QStringLiteral("UPDATE RHS SET %1 WHERE IdMvt = ? AND NumSem = ?")
            .arg(ensembles.join(QStringLiteral(", ")));
    }();
    try {
        QVariantList valeurs;
        const auto lire = [&rangee](int k) -> std::optional<QString> {
            const int i = rangee.indexOf(nom(k));
            if (i < 0 || rangee.isNull(i))
                return std::nullopt;
            return rangee.value(i).toString();
        };
        for (const int k : colonnesRhs()) {
            if (k == NumSem || k == ZoneReservee)
                continue;
            const std::optional<QString> texte = lire(k);
            if (!texte)
                return true;
            if (estNombre(k)) {
                const std::optional<qint64> n = lireNombre(*texte);
                if (!n)
                    return true;
                valeurs << *n;
            } else {
                valeurs << *texte;
            }
        }
        const std::optional<QString> idMvt = lire(IdMvt);
        const std::optional<QString> numSem = lire(NumSem);
        if (!idMvt || !numSem)
            return true;
        valeurs << *idMvt << *numSem;
        const Base::Connexion& c = *m_c;
        Base::Transaction t(c);
        const QSqlQuery q = c.executer(kSql, valeurs);
        // A correction that matches no stored summary has corrected nothing.
        if (q.numRowsAffected() != 1)
            return true;
        t.valider();
        return false;
    } catch (const Erreur&) {
        return true;
    }
}
