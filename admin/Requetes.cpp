/*
 * Implements the query tool: a read-only connection, the catalogue lookups behind the table and
 * field lists, the text rules applied before a statement runs, the saved-queries file and the CSV
 * export. parcourir is the shared scanner. majuscules and traduire both go through it, so quoted
 * texts keep their case and no rewrite reaches into a literal, a bracketed name or a comment.
 * ChargerRequetes and EnregistrerRequete read and write the file in the code page through Ansi,
 * and every write goes through FichierRemplace. exporter returns an Export whose constructor has
 * already run the statement and read its first record; ecrire then drains the remaining records
 * into the file.
 */
#include "Requetes.h"

#include "Ansi.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichierRemplace.h"
#include "FichiersProteges.h"
#include "TextesErreurs.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlRecord>

namespace {

// The old runtime's number for a file that cannot be reached.
constexpr int kAccesFichier = 75;

// The kinds of piece parcourir hands out: traduire rewrites only Code, and majuscules leaves only
// Texte out of capitals.
enum class Genre { Code, Texte, Crochets, Commentaire };

// Cuts a statement into quoted texts ('…' and "…", doubled quotes inside), bracketed names, comments and the
// code between them; a quote or a bracket left open runs to the end.
template <typename F> void parcourir(const QString& s, F&& morceau)
{
    const qsizetype n = s.size();
    qsizetype debut = 0;
    qsizetype i = 0;
    // Emits the pending code between the last piece and i. It is called before each special piece
    // and once after the loop, so trailing code is not lost.
    auto code = [&] {
        if (i > debut)
            morceau(Genre::Code, s.mid(debut, i - debut));
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar suivant = i + 1 < n ? s[i + 1] : QChar();
        qsizetype fin = -1;
        Genre genre = Genre::Texte;
        // Example: in 'l''été' the quote found at k is followed by another, so j skips past the
        // pair and the search goes on to the closing quote; the piece is the whole literal,
        // doubled quote included.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (true) {
                const qsizetype k = s.indexOf(c, j);
                // An unclosed quote makes the rest of the statement a single Texte piece.
                if (k < 0) {
                    fin = n;
                    break;
                }
                if (k + 1 < n && s[k + 1] == c) {
                    j = k + 2;
                    continue;
                }
                fin = k + 1;
                break;
            }
        } else if (c == u'[') {
            genre = Genre::Crochets;
            const qsizetype k = s.indexOf(u']', i + 1);
            fin = k < 0 ? n : k + 1;
        } else if (c == u'-' && suivant == u'-') {
            genre = Genre::Commentaire;
            const qsizetype k = s.indexOf(u'\n', i + 2);
            // A line comment stops before its line break, which stays in the following code.
            fin = k < 0 ? n : k;
        } else if (c == u'/' && suivant == u'*') {
            genre = Genre::Commentaire;
            const qsizetype k = s.indexOf(QLatin1String("*/"), i + 2);
            fin = k < 0 ? n : k + 2;
        }
        // An ordinary character stays in the pending code run.
        if (fin < 0) {
            ++i;
            continue;
        }
        code();
        morceau(genre, s.mid(i, fin - i));
        // Both cursors jump past the piece, so the next code run starts right after it.
        i = fin;
        debut = fin;
    }
    code();
}

bool caractereDeNom(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// LEFT and RIGHT followed by "(" are the old functions, reached under their quoted names; "&" joins texts.
QString traduireCode(const QString& code)
{
    QString r;
    r.reserve(code.size() + 8);
    const qsizetype n = code.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = code[i];
        // Example: the code piece "Nom " before a quoted text and the one after it each have their
        // & turned into ||; an & inside the quoted text never reaches this function.
        if (c == u'&') {
            r += QLatin1String("||");
            ++i;
            continue;
        }
        if (!caractereDeNom(c)) {
            r += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && caractereDeNom(code[j]))
            ++j;
        const QString mot = code.mid(i, j - i);
        qsizetype k = j;
        while (k < n && code[k].isSpace())
            ++k;
        // Spaces are allowed before the parenthesis, so LEFT (Nom, 2) is a call too.
        const bool appel = k < n && code[k] == u'(';
        const bool fonction = mot.compare(QLatin1String("LEFT"), Qt::CaseInsensitive) == 0 ||
                              mot.compare(QLatin1String("RIGHT"), Qt::CaseInsensitive) == 0;
        // "T.LEFT(" would be a column, never a call.
        qsizetype p = r.size() - 1;
        // Looks back over the output already built, skipping spaces, for a dot just before the
        // word.
        while (p >= 0 && r[p].isSpace())
            --p;
        const bool qualifie = p >= 0 && r[p] == u'.';
        // Example: LEFT(Nom, 2) becomes "LEFT"(Nom, 2), while T.LEFT( and a LEFT without a
        // parenthesis keep their text.
        if (appel && fonction && !qualifie && !c.isDigit())
            r += QLatin1Char('"') + mot + QLatin1Char('"');
        else
            r += mot;
        i = j;
    }
    return r;
}

QString nomAffiche(const QString& chemin)
{
    return QStringLiteral("« ") + chemin + QStringLiteral(" »");
}

} // namespace

const QStringList Requetes::kMotsCles = {QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
                                         QStringLiteral("IS"),     QStringLiteral("LIKE"), QStringLiteral("ORDER BY")};

Requetes::Requetes() = default;

Requetes::~Requetes() = default;

void Requetes::ouvrir(const QString& connexion)
{
    // The former connection is closed first. If the new one throws, m_cx stays empty and the tool
    // is left closed.
    m_cx.reset();
    m_cx = std::make_unique<Base::Connexion>(connexion, Base::Acces::Lecture);
}

void Requetes::fermer()
{
    m_cx.reset();
}

QStringList Requetes::ListerTables() const
{
    QStringList tables;
    if (!m_cx)
        return tables;
    // Any failure of the catalogue query gives an empty list rather than a partial one.
    try {
        // Neither the engine's tables nor a virtual table (the patients' search index) and the tables named after it.
        Base::Requete r(*m_cx, QStringLiteral("SELECT name FROM sqlite_master AS m WHERE type IN ('table', 'view') AND "
                                              "lower(substr(name, 1, 7)) <> 'sqlite_' AND NOT EXISTS ("
                                              "SELECT 1 FROM sqlite_master AS v WHERE v.type = 'table' AND "
                                              "v.sql LIKE 'CREATE VIRTUAL TABLE%' AND (m.name = v.name OR "
                                              "substr(m.name, 1, length(v.name) + 1) = v.name || '_')) "
                                              "ORDER BY name COLLATE NOCASE"));
        r.executer();
        while (r.suivant())
            tables << r.valeur(0).toString();
    } catch (const Erreur&) {
        tables.clear();
    }
    return tables;
}

QStringList Requetes::ListerChamps(const QString& table) const
{
    QStringList champs;
    if (!m_cx || table.isEmpty())
        return champs;
    // The name goes to QSqlDatabase::record rather than into SQL text; a table that cannot be
    // described gives an empty record and so no fields.
    const QSqlRecord description = m_cx->db().record(table);
    for (int i = 0; i < description.count(); ++i)
        champs << description.fieldName(i);
    return champs;
}

QString Requetes::majuscules(const QString& texte)
{
    QString r;
    r.reserve(texte.size());
    // Only quoted texts keep their case; bracketed names and comments are capitalised too.
    parcourir(texte,
              [&r](Genre genre, const QString& morceau) { r += genre == Genre::Texte ? morceau : morceau.toUpper(); });
    return r;
}

Requetes::Verdict Requetes::verifier(const QString& texte)
{
    // Example: "select * from t" becomes "SELECT * FROM T", which starts with "SELECT " and has
    // "FROM " at position 9, so it is accepted. A "FROM " at position 3 or missing (-1) gives
    // FromRequise.
    const QString t = texte.toUpper();
    if (!t.startsWith(QLatin1String("SELECT ")))
        return Verdict::SelectRequise;
    // "SELECT " holds positions 0 to 6: the first "FROM " must come after it.
    if (t.indexOf(QLatin1String("FROM ")) < 7 || t.contains(QLatin1String("INTO")))
        return Verdict::FromRequise;
    return Verdict::Acceptee;
}

QString Requetes::traduire(const QString& requete)
{
    QString r;
    r.reserve(requete.size() + 8);
    parcourir(requete, [&r](Genre genre, const QString& morceau) {
        // The pieces are rejoined in order, so only the code between literals changes.
        r += genre == Genre::Code ? traduireCode(morceau) : morceau;
    });
    return r;
}

QList<Requetes::Entree> Requetes::lireEntrees(const QStringList& lignes)
{
    QList<Entree> entrees;
    QString nom;
    for (const QString& l : lignes) {
        // Example: the lines "[Liste]", "SELECT 1", "" and "SELECT 2" give three entries named
        // "[Liste]", the empty one included; the name keeps its brackets.
        if (l.startsWith(QLatin1Char('['))) {
            if (l.indexOf(QLatin1Char(']')) > 0)
                nom = l;
            continue;
        }
        entrees.append({nom, l});
    }
    return entrees;
}

QList<Requetes::Entree> Requetes::ChargerRequetes(const QString& fichier)
{
    // Checked before the lookup, so a blank name never leads to a file being created.
    if (fichier.trimmed().isEmpty())
        throw Erreur(kSansFichier, QStringLiteral("Fichier de requetes SQL introuvable"));
    const QString chemin = Environnement::trouverFichier(fichier);
    // NewOnly makes the open fail rather than truncate if the file has appeared in the meantime;
    // the tool then starts with no entries.
    if (!QFileInfo::exists(chemin)) {
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Erreur(kAccesFichier, QStringLiteral("Impossible de créer le fichier %1 :\r\n%2")
                                            .arg(nomAffiche(chemin), TextesErreurs::descriptionFichier(f)));
        return {};
    }
    const std::optional<QStringList> lignes = Ansi::lireLignes(chemin);
    // An absent result is reported as a file that cannot be read.
    if (!lignes)
        throw Erreur(kAccesFichier, QStringLiteral("Impossible de lire le fichier %1.").arg(nomAffiche(chemin)));
    return lireEntrees(*lignes);
}

void Requetes::EnregistrerRequete(const QString& fichier, const QString& nom, const QString& requete)
{
    if (fichier.trimmed().isEmpty())
        throw Erreur(kSansFichier, QStringLiteral("Aucun fichier de requêtes n'est indiqué."));
    const QString chemin = Environnement::trouverFichier(fichier);
    // Comes before any encoding, reading or writing of the file.
    FichiersProteges::refuser(chemin);

    // Each is one line of the file: a line break would file a piece of it as an entry of its own, and a "]" in the
    // name would end it early.
    const auto surUneLigne = [](QString t) {
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return t;
    };
    const QString uneLigne = surUneLigne(requete);
    // Example: the name "Mes ]requêtes" is written as the line "[Mes requêtes]".
    const QString nomLigne = surUneLigne(nom).remove(QLatin1Char(']'));
    // Both lines are encoded before the file is read, so a character the code page cannot hold
    // stops everything with the file untouched.
    const std::optional<QByteArray> ajout =
        Ansi::encoderLignes({QLatin1Char('[') + nomLigne + QLatin1Char(']'), uneLigne});
    if (!ajout) {
        // Searches the name and the statement together for the first character that cannot be
        // encoded.
        const QChar c = Ansi::premierNonRepresentable(nomLigne + uneLigne);
        throw Erreur(QStringLiteral("Le caractère « %1 » ne peut pas être écrit dans le fichier des requêtes.").arg(c));
    }

    QByteArray octets;
    if (QFileInfo::exists(chemin)) {
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly))
            throw Erreur(kAccesFichier, QStringLiteral("Impossible de lire le fichier %1.").arg(nomAffiche(chemin)));
        octets = f.readAll();
    }
    // A last line without its line break would otherwise run into the new name.
    if (!octets.isEmpty() && !octets.endsWith('\n'))
        octets += "\r\n";
    octets += *ajout;
    // The old bytes and the new entry are written beside the file and put in place by valider;
    // when ecrire or valider fails, cause() gives the reason.
    FichierRemplace f(chemin);
    if (!f.ecrire(octets) || !f.valider())
        throw Erreur(kAccesFichier,
                     QStringLiteral("Impossible d'écrire le fichier %1 : %2.").arg(nomAffiche(chemin), f.cause()));
}

QString Requetes::texteCsv(const QVariant& valeur)
{
    if (valeur.isNull())
        return {};
    // Only floating values go through the French locale; integers and texts use QVariant's own
    // text.
    switch (valeur.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Built once, with a decimal comma and no thousands separator. Example: 1234.5 gives
        // "1234,5", 0.25 gives "0,25" and -2.0 gives "-2"; 15 significant digits keep 0.1 as
        // "0,1".
        static const QLocale francais = [] {
            QLocale l(QLocale::French, QLocale::France);
            l.setNumberOptions(QLocale::OmitGroupSeparator);
            return l;
        }();
        return francais.toString(valeur.toDouble(), 'g', 15);
    }
    default:
        return valeur.toString();
    }
}

Requetes::Export Requetes::exporter(const QString& sql) const
{
    if (!m_cx)
        throw Erreur(QStringLiteral("La base de données n'est pas ouverte."));
    return Export(*m_cx, sql);
}

Requetes::Export::Export(const Base::Connexion& cx, const QString& sql) : m_requete(cx, sql)
{
    // Running the statement and reading its first record here lets vide() answer before any file
    // is created.
    m_requete.executer();
    m_ligne = m_requete.suivant();
}

qint64 Requetes::Export::ecrire(const QString& chemin, const std::function<void()>& apresLigne)
{
    FichiersProteges::refuser(chemin);
    FichierRemplace f(chemin);
    qint64 ecrites = 0;
    try {
        // The field count is taken once from the current record and used for every line.
        const int champs = m_requete.ligne().count();
        QString ligne;
        while (m_ligne) {
            ligne.clear();
            for (int i = 0; i < champs; ++i) {
                if (i > 0)
                    ligne += QLatin1Char(';');
                ligne += texteCsv(m_requete.valeur(i));
            }
            ligne += QLatin1String("\r\n");
            // Each line is encoded on its own, so the failing record's number, counted from 1, is
            // ecrites + 1.
            const std::optional<QByteArray> octets = Ansi::encoder(ligne);
            if (!octets)
                throw Erreur(QStringLiteral("Le caractère « %1 » de l'enregistrement %2 ne peut pas être écrit dans "
                                            "le fichier.")
                                 .arg(Ansi::premierNonRepresentable(ligne))
                                 .arg(ecrites + 1));
            if (!f.ecrire(*octets))
                throw Erreur(
                    kAccesFichier,
                    QStringLiteral("Impossible d'écrire le fichier %1 : %2.").arg(nomAffiche(chemin), f.cause()));
            ++ecrites;
            if (apresLigne)
                apresLigne();
            m_ligne = m_requete.suivant();
        }
    } catch (...) {
        f.abandonner();
        m_ligne = false;
        m_requete.finir();
        throw;
    }
    // The statement is finished before valider, so the only failure left to report is the file's
    // own.
    m_requete.finir();
    if (!f.valider())
        throw Erreur(kAccesFichier,
                     QStringLiteral("Impossible d'écrire le fichier %1 : %2.").arg(nomAffiche(chemin), f.cause()));
    return ecrites;
}
