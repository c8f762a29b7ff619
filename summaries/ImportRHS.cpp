#include "ImportRHS.h"

#include "Ansi.h"
#include "Casse.h"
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
#include <QVarLengthArray>

#include <algorithm>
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

// cle_mouvement(IdSejour, Um, movement part) in SQL: the key of the summary lines, from the one function that
// builds it everywhere, for the statement that finishes every row at once.
void cleMouvementSql(sqlite3_context* contexte, int, sqlite3_value** valeurs)
{
    // Run on every row of Table2: the engine's UTF-8 is read and written here, ASCII without a copy through Qt.
    QVarLengthArray<char16_t, 32> textes[3];
    QStringView vues[3];
    for (int i = 0; i < 3; ++i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(valeurs[i]));
        if (!p)
            continue;
        const int n = sqlite3_value_bytes(valeurs[i]);
        bool ascii = true;
        textes[i].resize(n);
        for (int k = 0; k < n && ascii; ++k) {
            ascii = static_cast<unsigned char>(p[k]) < 0x80;
            textes[i][k] = static_cast<char16_t>(p[k]);
        }
        if (!ascii) {
            const QString t = QString::fromUtf8(p, n);
            textes[i].clear();
            textes[i].append(reinterpret_cast<const char16_t*>(t.utf16()), t.size());
        }
        vues[i] = QStringView(textes[i].constData(), textes[i].size());
    }
    try {
        const QByteArray cle = FormatsRHS::cleMouvement(vues[0], vues[1], vues[2]).toUtf8();
        sqlite3_result_text(contexte, cle.constData(), static_cast<int>(cle.size()), SQLITE_TRANSIENT);
    } catch (const Erreur& e) {
        sqlite3_result_error16(contexte, e.description().utf16(), static_cast<int>(e.description().size() * 2));
    }
}

} // namespace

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

qint64 ImportRHS::numeroUtilisateur(std::size_t indice) const
{
    if (m_origine.numeros.empty())
        return static_cast<qint64>(indice) + 1;
    return indice < m_origine.numeros.size() ? m_origine.numeros[indice] : 0;
}

QStringList ImportRHS::sectionRefus(const QString& fichier) const
{
    std::vector<LigneRefusee> refusees = m_refusees;
    std::stable_sort(refusees.begin(), refusees.end(),
                     [](const LigneRefusee& a, const LigneRefusee& b) { return a.numero < b.numero; });
    QStringList section = {QStringLiteral("[Lignes refusées]"),
                           QStringLiteral("Fichier=") + QDir::toNativeSeparators(fichier)};
    for (const LigneRefusee& r : refusees)
        section << QStringLiteral("Ligne %1, séjour %2, semaine %3 : %4")
                       .arg(r.numero > 0 ? QString::number(r.numero) : QStringLiteral("?"), r.sejour, r.semaine,
                            r.motif);
    section << QStringLiteral("Total_Lignes_Refusees=") + nombre(static_cast<qint64>(refusees.size()));
    return section;
}

ResultatImport ImportRHS::Import_Fic_Sejour(QString& Fic_Sej, int iMode, int iMethode, const QString& sAnnee,
                                            const QString& NumAdminSej, bool sejourNouveau)
{
    QStringList rapport;
    QString cheminRap;
    m_refusees = m_origine.refusees;
    const QString source = m_origine.fichier.isEmpty() ? Fic_Sej : m_origine.fichier;
    int arret = 0;
    // The report holds what was done, whatever ends the call; the lines refused follow its fixed part, unless the
    // user stopped at the FINESS question.
    const auto ecrireRapport = qScopeGuard([&] {
        if (!rapport.isEmpty() && arret == 0 && !m_refusees.empty())
            rapport << sectionRefus(source);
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

        const QString copie = Fic_Sej + QStringLiteral(".txt");
        Module6::CopierFichier(Environnement::trouverFichier(Fic_Sej), copie);
        Fic_Sej = copie;
        // The door writes its work tables and reads them back several times: with the engine's default cache those
        // pages go back and forth to the file system. A cache the size of the file (the memory the door already
        // spends on its lines) and sorts kept in memory, for this connection only: it closes with the door.
        const qint64 cache = std::max<qint64>(QFileInfo(copie).size() / 1024, 2048);
        m_c->executer(QStringLiteral("PRAGMA cache_size = -%1").arg(cache));
        m_c->executer(QStringLiteral("PRAGMA temp_store = MEMORY"));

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
            ImporterFichierVersTable(rapport, copie, arret, false);
            if (arret != 0)
                return {0, RaisonImport::FinessRefuse, {}};
            const Bilan b = ImporterTableSurSejour(rapport);
            return {0, RaisonImport::Aucune, {}, b.stockes, static_cast<qint64>(m_refusees.size())};
        }
        if (iMode == 1) {
            Fic_Sej = nomCopie;
            const qint64 lignes = ImporterFichierVersTable(rapport, copie, arret, false);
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
            return {1, RaisonImport::Aucune, {}, 0, 0, b.idSejour};
        }
        if (iMethode == 2) {
            Fic_Sej = nomCopie;
            ImporterFichierVersTable(rapport, copie, arret, true);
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

qint64 ImportRHS::ImporterFichierVersTable(QStringList& rapport, const QString& fichier, int& arret, bool lignesGardees)
{
    rapport << QStringLiteral("[Import Fichier vers Table]");
    // A file of a hundred thousand lines is kept as its bytes; each pass decodes a line into one reused text.
    const std::optional<QByteArray> octets = Ansi::lireOctets(fichier);
    if (!octets)
        throw Erreur(QStringLiteral("Le fichier « %1 » ne peut pas être lu.").arg(QDir::toNativeSeparators(fichier)));
    // Files come from every system: CR LF, LF or a CR alone end a line. Empty lines at the end are no lines.
    std::vector<QByteArrayView> lignes = Ansi::decouperOctetsToutesFins(*octets);
    while (!lignes.empty() && lignes.back().trimmed().isEmpty())
        lignes.pop_back();
    const Base::Connexion& c = *m_c;
    constexpr Bloc kBlocs[] = {Bloc::M11, Bloc::M12M13, Bloc::M14MB4};
    // What the blocks count and take of each line, read in the first pass.
    enum : quint8 { kPas2007 = 1 << 6 };
    const auto compteBit = [](Bloc bloc) { return quint8(1 << static_cast<int>(bloc)); };
    const auto prendBit = [](Bloc bloc) { return quint8(1 << (3 + static_cast<int>(bloc))); };
    std::vector<quint8> drapeaux(lignes.size(), 0);
    QString l;

    // The lines by their FINESS number (positions 13 to 21), for the question.
    QHash<QString, qint64> parFiness;
    // Table1 gets the lines only where something reads them afterwards: the storing makes it again at once.
    const auto ecrireLignes = [&] {
        RequeteDirecte inserer(c, QStringLiteral("INSERT INTO Table1 (F1) VALUES (?)"));
        for (const QByteArrayView ligne : lignes) {
            Ansi::decoder(ligne, l);
            inserer.texte(0, l);
            inserer.executer();
        }
    };

    // The work tables are committed before the FINESS question: no write stays open while the user reads it.
    qint64 correctes = 0;
    {
        Base::Transaction t(c);
        for (const char* table : {"Table1", "Table2", "Table3"})
            supprimerTable(c, table);
        c.executer(QStringLiteral("CREATE TABLE Table1 (F1 TEXT)"));
        {
            for (std::size_t i = 0; i < lignes.size(); ++i) {
                Ansi::decoder(lignes[i], l);
                ++parFiness[l.mid(12, 9)];
                for (const Bloc bloc : kBlocs) {
                    if (compte(bloc, l))
                        drapeaux[i] |= compteBit(bloc);
                    if (prend(bloc, l))
                        drapeaux[i] |= prendBit(bloc);
                }
                if (compte(Bloc::M14MB4, l) && anneeSemaine(l) != QLatin1String("2007"))
                    drapeaux[i] |= kPas2007;
            }
        }
        c.executer(creation(QStringLiteral("Table2")));
        bool premier = true;
        // The lines a block that ran has judged; the others are refused once the blocks are done.
        std::vector<bool> jugees(lignes.size(), false);
        for (const Bloc bloc : kBlocs) {
            const qint64 n =
                std::count_if(drapeaux.cbegin(), drapeaux.cend(), [&](quint8 m) { return (m & compteBit(bloc)) != 0; });
            if (n == 0)
                continue;
            rapport << enteteBloc(bloc) + nombre(n);
            // A later block stages its rows in Table3, so that it judges only its own.
            const QString cible = premier ? QStringLiteral("Table2") : QStringLiteral("Table3");
            if (!premier) {
                supprimerTable(c, "Table3");
                c.executer(creation(cible));
            }
            {
                RequeteDirecte inserer(c, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                              .arg(Base::identifiant(cible), marques(NbColonnes + 1)));
                for (std::size_t i = 0; i < lignes.size(); ++i) {
                    if ((drapeaux[i] & prendBit(bloc)) == 0)
                        continue;
                    jugees[i] = true;
                    Ansi::decoder(lignes[i], l);
                    Rangee r = decouper(l, bloc);
                    const QString motif = juger(l, r);
                    if (!motif.isEmpty()) {
                        rapport << ligneRejet(r, bloc);
                        const auto [sejour, semaine] = sejourEtSemaine(l);
                        refuser(numeroUtilisateur(i), sejour, semaine, motif);
                        continue;
                    }
                    for (int k = 0; k < NbColonnes; ++k)
                        inserer.texte(k, r[k]);
                    inserer.entier(NbColonnes, numeroUtilisateur(i));
                    inserer.executer();
                }
            }
            if (!premier)
                c.executer(QStringLiteral("INSERT INTO Table2 SELECT * FROM Table3"));
            premier = false;
        }
        correctes = compter(c, QStringLiteral("SELECT count(*) FROM Table2"));
        t.valider();
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            if (jugees[i])
                continue;
            Ansi::decoder(lignes[i], l);
            const auto [sejour, semaine] = sejourEtSemaine(l);
            refuser(numeroUtilisateur(i), sejour, semaine, motifNonPrise(l));
        }
    }
    const qint64 pas2007 =
        std::count_if(drapeaux.cbegin(), drapeaux.cend(), [](quint8 m) { return (m & kPas2007) != 0; });
    rapport << QString() << QStringLiteral("Total_RHS_Correct=") + nombre(correctes);
    rapport << QString() << QStringLiteral("Total_RHS_M14 mais pas 2007=") + nombre(pas2007);

    // The pairs of a line and an establishment row of another FINESS number: the text is bound as the line's
    // substring would compare, an empty one for a short line.
    qint64 autres = 0;
    {
        RequeteDirecte differents(c, QStringLiteral("SELECT count(*) FROM ETABLISSEMENT WHERE Finess <> ?"));
        for (auto it = parFiness.cbegin(); it != parFiness.cend(); ++it) {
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
            arret = 1;
            Base::Transaction t(c);
            ecrireLignes();
            t.valider();
            return correctes;
        }
    }
    rapport << totalFiness;

    // Finishing: the act catalogue, the movement key, the recoded acts, a blank for no act.
    Base::Transaction t(c);
    if (lignesGardees)
        ecrireLignes();
    if (sqlite3_create_function_v2(RequeteDirecte::poignee(c), "cle_mouvement", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, cleMouvementSql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Erreur(QStringLiteral("La fonction de la clé des mouvements ne peut pas être déclarée."));
    c.executer(QStringLiteral(
        "UPDATE Table2 SET Catalogue = CASE upper(Catalogue) WHEN 'M11' THEN '0' WHEN 'M12' THEN '0' "
        "WHEN 'M13' THEN CASE WHEN CAST(substr(NumSem, 3, 4) AS INTEGER) < 2003 THEN '1' ELSE '2' END "
        "WHEN 'M14' THEN '2' WHEN 'MB4' THEN '2' ELSE Catalogue END, "
        "IdMvt = cle_mouvement(IdSejour, Um, DateEnt || ModeEnt || Provenance || DateSor || ModeSor || Destination), "
        // The blank of no act, in the same pass: the recoding reads a blank as no act, and leaves it as it is.
        "Actes = CASE WHEN trim(coalesce(Actes, '')) = '' THEN ' ' ELSE Actes END"));
    // The recoding and the storing look rows up by movement and week.
    c.executer(QStringLiteral("CREATE INDEX Table2_Mvt ON Table2 (IdMvt, NumSem)"));
    Module1::RecoderActesTable2(*m_c);
    t.valider();
    return correctes;
}

void ImportRHS::EcrireEnteteImportTable(QStringList& rapport)
{
    rapport << QStringLiteral("[Import Table vers Table]");
}

ImportRHS::Bilan ImportRHS::ImporterTableSurSejour(QStringList& rapport)
{
    return stocker(rapport, Appariement::ParSejour, {}, false);
}

ImportRHS::Bilan ImportRHS::ImporterTableSurPatient(QStringList& rapport, const QString& NumAdminSej,
                                                    bool sejourNouveau)
{
    return stocker(rapport, Appariement::ParPatient, NumAdminSej, sejourNouveau);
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

ImportRHS::Bilan ImportRHS::stocker(QStringList& rapport, Appariement appariement, const QString& NumAdminSej,
                                    bool sejourNouveau)
{
    EcrireEnteteImportTable(rapport);
    const Base::Connexion& c = *m_c;
    const bool parSejour = appariement == Appariement::ParSejour;
    Bilan b;
    // All or nothing: a failure leaves the database as it was before the storing.
    Base::Transaction t(c);
    supprimerTable(c, "Table1");
    supprimerTable(c, "Table3");
    c.executer(creation(QStringLiteral("Table1")));
    // Every row copied as it stands (the engine moves the records whole), then the rows that match nothing taken
    // out: the matching rows in their order, for a fraction of what a filtered copy costs.
    const qint64 copies = c.executer(QStringLiteral("INSERT INTO Table1 SELECT * FROM Table2")).numRowsAffected();
    const QString correspond =
        parSejour
            // Our exports write the administrative stay number left-aligned, other files may hold it right-aligned.
            ? QStringLiteral("EXISTS (SELECT 1 FROM SEJOUR s WHERE s.IdSejour = t.IdSejour AND "
                             "trim(s.NumAdminSejour) = trim(t.IdPatient) COLLATE NOCASE)")
            // Identifiers are stored completed to 20 with blanks, or without them.
            : QStringLiteral("EXISTS (SELECT 1 FROM PATIENT p WHERE p.IdPat IN (t.IdPatient, rtrim(t.IdPatient)) "
                             "AND CAST(p.Sexe AS TEXT) = t.Sexe AND p.DateN = t.DateN)");
    b.trouves =
        copies - c.executer(QStringLiteral("DELETE FROM Table1 AS t WHERE NOT ") + correspond).numRowsAffected();
    rapport << QStringLiteral("Patient_Concerne=") +
                   nombre(compter(c, parSejour ? QStringLiteral("SELECT count(DISTINCT p.IdPat) FROM (SELECT DISTINCT "
                                                                "IdSejour, trim(IdPatient) AS Adm FROM Table1) t JOIN "
                                                                "SEJOUR s ON s.IdSejour = t.IdSejour AND "
                                                                "trim(s.NumAdminSejour) = t.Adm COLLATE NOCASE JOIN "
                                                                "PATIENT p ON p.IdPat = s.NumAdmin")
                                               : QStringLiteral("SELECT count(DISTINCT IdPatient) FROM Table1")));
    if (!parSejour)
        verifierSejours(rapport, sejourNouveau, b);
    b.nouveaux = b.trouves - b.autrePatient -
                 c.executer(QStringLiteral("DELETE FROM Table1 WHERE EXISTS (SELECT 1 FROM RHS r WHERE "
                                           "r.IdMvt = Table1.IdMvt AND r.NumSem = Table1.NumSem)"))
                     .numRowsAffected();

    rapport << QStringLiteral("Sejour_Trouve=") +
                   nombre(compter(c, parSejour ? QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT IdPatient, "
                                                                "IdSejour FROM Table1)")
                                               : QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT IdPatient, "
                                                                "IdSejour, TypeActiv FROM Table1)")));
    rapport << QStringLiteral("Mouvement_Trouve=") +
                   nombre(compter(c, QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT IdSejour, IdMvt, Um, "
                                                    "DateEnt, ModeEnt, Provenance, DateSor, ModeSor, Destination "
                                                    "FROM Table1)")));
    rapport << QStringLiteral("Rhs_Trouve=") + nombre(b.nouveaux);

    // A stay listed with several activity types: by stay the last in the listing's order wins, by patient
    // the first one inserted stays.
    struct Sejour
    {
        QString idPatient;
        QString idSejour;
        QString type;
    };
    std::map<QString, Sejour> sejours;
    // Rows refused by the key of RHS: the same week of one movement earlier in the file.
    struct Doublon
    {
        qint64 numero;
        QString idMvt;
        QString numSem;
        QString idSejour;
    };
    std::vector<Doublon> doublons;
    {
        const std::vector<int>& colonnes = colonnesRhs();
        RequeteDirecte mouvement(c,
                                 QStringLiteral("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, "
                                                "DateSor, ModeSor, Destination) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                                "ON CONFLICT (IdMvt) DO NOTHING"));
        RequeteDirecte resume(
            c,
            QStringLiteral("INSERT INTO RHS (%1) VALUES (%2)").arg(listeColonnes(colonnes), marques(colonnes.size())));
        QStringList toutes;
        for (int k = 0; k < NbColonnes; ++k)
            toutes << nom(k);
        toutes << QLatin1String(kNumLigne);
        RequeteDirecte lire(c, QStringLiteral("SELECT %1 FROM Table1 ORDER BY rowid").arg(toutes.join(u',')));
        static const QString kHuitBlancs(8, QLatin1Char(' '));
        // Movements already sent: their insert would do nothing, as the key compares them without regard to case.
        // The rows of one movement follow each other: the last one sent is checked first.
        QSet<QString> mouvements;
        QString dernierMouvement;
        std::map<QString, Sejour>::iterator dernierSejour = sejours.end();
        std::array<qint64, NbColonnes> nombres{};
        while (lire.suivant()) {
            const QStringView type = lire.vue(TypeActiv);
            bool lisible = lireNombre(type).has_value();
            for (const int k : kNombres) {
                const std::optional<qint64> n = lireNombre(lire.vue(k));
                lisible = lisible && n.has_value();
                nombres[k] = n.value_or(0);
            }
            if (!lisible) {
                ++b.refuses;
                refuser(lire.vue(NbColonnes).toLongLong(), lire.vue(IdSejour), lire.vue(NumSem),
                        QStringLiteral("un nombre attendu manque dans le résumé."));
                continue;
            }
            int position = 0;
            for (const int k : colonnes) {
                if (estNombre(k))
                    resume.entier(position++, nombres[k]);
                else if (k > Diag1 + 4 && k < ZoneReservee && lire.vide(k))
                    resume.texte(position++, kHuitBlancs);
                else
                    resume.copier(position++, lire, k);
            }
            // The same week twice: the first one is stored, the second refused by the stored key itself.
            if (!resume.inserer()) {
                ++b.refuses;
                doublons.push_back({lire.vue(NbColonnes).toLongLong(), lire.colonne(IdMvt), lire.colonne(NumSem),
                                    lire.colonne(IdSejour)});
                continue;
            }
            ++b.stockes;

            const QStringView idPatient = lire.vue(IdPatient);
            const QStringView idSejour = lire.vue(IdSejour);
            if (dernierSejour == sejours.end() || dernierSejour->second.idPatient != idPatient ||
                dernierSejour->second.idSejour != idSejour) {
                QString cle = idPatient.toString();
                cle.append(QChar(0x1F)).append(idSejour);
                dernierSejour = sejours.find(cle);
                if (dernierSejour == sejours.end())
                    dernierSejour =
                        sejours.emplace(cle, Sejour{idPatient.toString(), idSejour.toString(), type.toString()}).first;
            }
            if (parSejour ? type > dernierSejour->second.type : type < dernierSejour->second.type)
                dernierSejour->second.type = type.toString();

            const QStringView idMvt = lire.vue(IdMvt);
            if (idMvt == dernierMouvement)
                continue;
            dernierMouvement = idMvt.toString();
            const QString cleMouvement = Casse::commeNocase(dernierMouvement);
            if (mouvements.contains(cleMouvement))
                continue;
            mouvements.insert(cleMouvement);
            position = 0;
            for (const int k : {static_cast<int>(IdMvt), static_cast<int>(IdSejour), static_cast<int>(Um),
                                static_cast<int>(DateEnt), static_cast<int>(ModeEnt), static_cast<int>(Provenance),
                                static_cast<int>(DateSor), static_cast<int>(ModeSor), static_cast<int>(Destination)})
                mouvement.copier(position++, lire, k);
            mouvement.executer();
        }
    }
    if (!doublons.empty()) {
        // The first row of that movement and week in the order of storing is the one stored.
        c.executer(QStringLiteral("CREATE INDEX Table1_Mvt ON Table1 (IdMvt, NumSem)"));
        Base::Requete premier(c, QStringLiteral("SELECT %1 FROM Table1 WHERE IdMvt = ? AND NumSem = ? ORDER BY rowid "
                                                "LIMIT 1")
                                     .arg(QLatin1String(kNumLigne)));
        for (const Doublon& d : doublons) {
            premier.executer({d.idMvt, d.numSem});
            const qint64 n = premier.suivant() ? premier.valeur(0).toLongLong() : 0;
            refuser(d.numero, d.idSejour, d.numSem,
                    QStringLiteral("la même semaine du même mouvement est déjà prise à la ligne %1.")
                        .arg(n > 0 ? QString::number(n) : QStringLiteral("?")));
        }
    }
    if (parSejour) {
        Base::Requete maj(c, QStringLiteral("UPDATE SEJOUR SET TypeActiv = ? WHERE IdSejour = ? AND "
                                            "trim(NumAdminSejour) = trim(?) COLLATE NOCASE"));
        for (const auto& [cle, sejour] : sejours)
            maj.executer({*lireNombre(sejour.type), sejour.idSejour, sejour.idPatient});
    } else {
        // A stay that exists already keeps its row, its activity type included.
        Base::Requete inserer(c, QStringLiteral("INSERT INTO SEJOUR (NumAdmin, IdSejour, TypeActiv, NumAdminSejour) "
                                                "VALUES (?, ?, ?, ?) ON CONFLICT (IdSejour) DO NOTHING"));
        for (const auto& [cle, sejour] : sejours)
            inserer.executer({sejour.idPatient, sejour.idSejour, *lireNombre(sejour.type), NumAdminSej});
    }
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
