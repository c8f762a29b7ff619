#include "Recodage.h"

#include "Avis.h"
#include "BaseCatalogue.h"
#include "Casse.h"
#include "Environnement.h"
#include "FormatsRHS.h"
#include "Ini.h"
#include "Reglages.h"
#include "Schema.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <memory>

#include <sqlite3.h>

#include <vector>

namespace {

constexpr qsizetype kLargeurActe = 8;
constexpr qsizetype kLongueurCode = 7;
constexpr int kActesMax = 10;

QString cle(const QString& code)
{
    return BaseCatalogue::codeCompare(code).toCaseFolded();
}

// Recod pairs keyed as the recoding compares them (first row wins), or nothing when the catalogue
// cannot be opened or has no Recod. A Recod that is there but cannot be read throws: taken as missing, it
// would let the acts-less summaries change and the acts stay in their old codes, with nothing told.
std::optional<QHash<QString, QString>> lireRecod(qsizetype longueurCle, qsizetype longueurValeur)
{
    std::unique_ptr<Base::Connexion> ouverte;
    try {
        ouverte = std::make_unique<Base::Connexion>(BaseCatalogue::chaineConnexion());
    } catch (const Erreur&) {
        return std::nullopt;
    }
    const Base::Connexion& cat = *ouverte;
    if (!BaseCatalogue::tableExiste(cat, QStringLiteral("Recod")))
        return std::nullopt;
    QHash<QString, QString> paires;
    QSqlQuery q = cat.executer(QStringLiteral("SELECT Champ1, Champ2 FROM Recod ORDER BY rowid"));
    while (q.next()) {
        const QString ancien = cle(q.value(0).toString().left(longueurCle));
        const QString nouveau = q.value(1).toString().left(longueurValeur);
        // An empty pair would wipe acts out.
        if (ancien.isEmpty() || nouveau.isEmpty() || paires.contains(ancien))
            continue;
        paires.insert(ancien, nouveau);
    }
    return paires;
}

void signaler(const Erreur& e)
{
    Avis::afficher(QString::number(e.numero()) + QStringLiteral("\r\n") + e.description(), QStringLiteral("Maj2"),
                   Avis::Icone::Information);
}

// The fact that the summaries were recoded, kept in the main database in the transaction of the recoding.
bool recodageFait(const Base::Connexion& c)
{
    return Schema::versionMiseANiveau(c, Reglages::Cle::kRecod) >= 1;
}

// recoder_actes(Actes) in SQL: the acts with every act the replacement knows replaced; the value itself when nothing
// changes (a null stays null). Its data is the replacement.
void recoderActesSql(sqlite3_context* contexte, int, sqlite3_value** valeurs)
{
    const auto* remplacer = static_cast<const Recodage::Remplacement*>(sqlite3_user_data(contexte));
    const auto* texte = reinterpret_cast<const char16_t*>(sqlite3_value_text16(valeurs[0]));
    if (!texte) {
        sqlite3_result_null(contexte);
        return;
    }
    const QString actes = QString::fromUtf16(texte, sqlite3_value_bytes16(valeurs[0]) / 2);
    bool change = false;
    const QString nouveau = Recodage::recoder(actes, *remplacer, change);
    if (!change) {
        sqlite3_result_value(contexte, valeurs[0]);
        return;
    }
    sqlite3_result_text16(contexte, nouveau.utf16(), static_cast<int>(nouveau.size() * 2), SQLITE_TRANSIENT);
}

// recoder_actes declared on the connection for the life of the returned guard. Throws Erreur.
auto declarerRecodage(const Base::Connexion& c, const Recodage::Remplacement& remplacer)
{
    sqlite3* base = c.poignee();
    if (sqlite3_create_function_v2(base, "recoder_actes", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                   const_cast<Recodage::Remplacement*>(&remplacer), recoderActesSql, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw Erreur(QStringLiteral("La fonction de recodage des actes ne peut pas être déclarée."));
    return qScopeGuard([base] {
        sqlite3_create_function_v2(base, "recoder_actes", 1, SQLITE_UTF16, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

} // namespace

namespace Recodage {

QString recoder(const QString& actes, const Remplacement& remplacer, bool& change)
{
    change = false;
    QString nouveau;
    qsizetype position = 0;
    for (int n = 0; n < kActesMax; ++n) {
        const QString piece = actes.mid(position, kLargeurActe);
        if (piece.isEmpty())
            break;
        if (const auto r = remplacer(piece)) {
            nouveau += *r;
            change = true;
        } else {
            nouveau += piece;
        }
        position += kLargeurActe;
    }
    return nouveau + actes.mid(position);
}

namespace {

// A text as the engine's CAST(… AS INTEGER) reads it: blanks, a sign, then the digits that follow.
qint64 entierSql(QStringView t)
{
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace())
        ++i;
    bool negatif = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negatif = t[i++] == u'-';
    qint64 n = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9' && n < (qint64(1) << 58); ++i)
        n = n * 10 + (t[i].unicode() - u'0');
    return negatif ? -n : n;
}

// A week of the CCAM: its year (the last four characters of WWYYYY) from 2003 on.
bool semaineCcam(QStringView numSem)
{
    return entierSql(numSem.right(4)) >= 2003;
}

} // namespace

void RecodageImport::noter(QStringView idSejour, QStringView um, QStringView partieMouvement, QStringView numSem,
                           QStringView catalogue)
{
    if (entierSql(catalogue) <= 0 || !semaineCcam(numSem) || !m_dernierNote.nouveau({idSejour, um, partieMouvement}))
        return;
    m_mouvementsCcam.insert(Casse::commeNocase(FormatsRHS::cleMouvement(idSejour, um, partieMouvement)));
    m_unitesCcam.insert(Casse::commeNocase(FormatsRHS::cleMouvement(idSejour, um, {})));
}

void RecodageImport::lirePaires()
{
    try {
        m_paires = lireRecod(kLongueurCode, kLongueurCode);
    } catch (const Erreur& e) {
        signaler(e);
        m_paires.reset();
    }
    if (!m_paires)
        return;
    // The 7-character code is matched and overwritten; the phase after it stays.
    m_remplacer = [this](const QString& piece) -> std::optional<QString> {
        const auto it = m_paires->constFind(cle(piece.left(kLongueurCode)));
        if (it == m_paires->constEnd())
            return std::nullopt;
        QString r = piece;
        const qsizetype n = std::min(piece.size(), it.value().size());
        r.replace(0, n, it.value().left(n));
        return r;
    };
}

void RecodageImport::finir(QStringView idMvt, bool datee, QStringView numSem, QString& actes, QString& catalogue) const
{
    const bool ccam = semaineCcam(numSem);
    // Acts-less CCAM weeks of the old catalogue move on, with or without pairs.
    if (ccam && entierSql(catalogue) == 1 && actes.trimmed().isEmpty())
        catalogue = QStringLiteral("2");
    if (!m_paires || entierSql(catalogue) <= 0)
        return;
    if (ccam) {
        bool change = false;
        QString nouveau = recoder(actes, m_remplacer, change);
        if (change)
            actes = std::move(nouveau);
    }
    // A CdAM week (catalogue 0) of the movement keeps its catalogue: its acts are four characters wide, and a later
    // export would read them as eight.
    if (m_dernierFini.nouveau({idMvt, datee ? u"1" : u"0"}))
        m_dernierCcam = (datee ? m_mouvementsCcam : m_unitesCcam).contains(Casse::commeNocase(idMvt.toString()));
    if (m_dernierCcam)
        catalogue = QStringLiteral("2");
}

} // namespace Recodage

namespace Module1 {

void RecoderActesRHS(const QString& connexionPrincipale)
{
    // The pairs are read first, so that whether acts will be recoded is known before anything changes.
    const auto paires = lireRecod(-1, -1);
    const QString ini = Environnement::fichierIni();
    const Base::Connexion c(connexionPrincipale);
    Base::Transaction t(c);
    // Acts recoded twice would carry a chain of pairs one step further: the database says whether its acts were
    // recoded, whatever became of the settings' flag, which then only catches up.
    if (recodageFait(c)) {
        (void)t.annuler();
        (void)Module6::EcrireIni(ini, Reglages::Section::kMaj, Reglages::Cle::kRecod, QStringLiteral("1"));
        return;
    }
    if (!paires) {
        c.executer(QStringLiteral("UPDATE RHS SET Catalogue = 2 WHERE CAST(substr(NumSem, -4) AS INTEGER) >= 2003 "
                                  "AND Catalogue = 1 AND trim(coalesce(Actes, '')) = ''"));
        t.valider();
        return;
    }

    // One pass: every summary of a CCAM catalogue ends with catalogue 2 and its acts recoded, each row written once
    // (a row that already reads so is not written at all). The acts-less ones of 2003 on are among them.
    // The whole act is matched and replaced, in the width of the act it replaces so that the later acts of the
    // fixed-width text keep their place.
    const Recodage::Remplacement remplacer = [&paires](const QString& piece) -> std::optional<QString> {
        const auto it = paires->constFind(cle(piece));
        if (it == paires->constEnd())
            return std::nullopt;
        return it.value().leftJustified(piece.size(), QLatin1Char(' '), true);
    };
    const auto retirer = declarerRecodage(c, remplacer);
    c.executer(QStringLiteral("UPDATE RHS SET Actes = recoder_actes(Actes), Catalogue = 2 WHERE Catalogue > 0 AND "
                              "(Catalogue <> 2 OR recoder_actes(Actes) IS NOT Actes COLLATE BINARY)"));
    Schema::noterMiseANiveau(c, Reglages::Cle::kRecod, 1);
    t.valider();

    // The flag follows; should it not be written (a full disk, a read-only file), the next start learns from the
    // database that the recoding was done.
    (void)Module6::EcrireIni(ini, Reglages::Section::kMaj, Reglages::Cle::kRecod, QStringLiteral("1"));
}

} // namespace Module1
