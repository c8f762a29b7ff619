#include "ImportRHS.h"

#include "Ansi.h"
#include "BasesOuvertes.h"
#include "DernierVu.h"
#include "Environnement.h"
#include "Erreur.h"
#include "ExecutionGroupage.h"
#include "Fichiers.h"
#include "FichiersTravail.h"
#include "FormatsRHS.h"
#include "ImportParSejour.h"
#include "ImportStockage.h"
#include "LignesImport.h"
#include "NumeroSuivant.h"
#include "Recodage.h"
#include "RequeteDirecte.h"
#include "TexteDecimal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>

using namespace ImportStockage;

namespace {

const QString kInformation = QStringLiteral("Information");

void supprimerTable(const Base::Connexion& c, const char* table)
{
    c.executer(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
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
    // The activity types are judged as a file's (jugerTypeActivite).
    bool typesJuges = false;

    void noterPaire(const Rangee& r)
    {
        if (m_paireVue.nouveau({r[IdSejour], r[IdPatient]})) {
            const QString cle = cleDePaire(r[IdSejour], r[IdPatient]);
            auto it = paires.find(cle);
            if (it == paires.end())
                it = paires.emplace(cle, PaireFichier{{}, nullptr, {}}).first;
            m_paire = &it->second;
        }
        if (prevaut(r[TypeActiv], m_paire->type))
            m_paire->type = m_types(r[TypeActiv]);
    }

private:
    DernierVu<2> m_paireVue;
    PaireFichier* m_paire = nullptr;
    TypesActivite m_types;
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

QString ImportRHS::motifsRefus() const
{
    QStringList motifs;
    for (const LigneRefusee& r : m_refusees)
        motifs << r.motif;
    return motifs.join(QStringLiteral("\r\n"));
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
                    static_cast<qint64>(m_ecartees.size()),
                    b.sejoursChanges};
        }
        if (iMode == 1) {
            Fic_Sej = nomCopie;
            const qint64 lignes = ImporterFichierVersTable(rapport, copie, arret, Suite::Rien);
            if (arret != 0)
                return {0, RaisonImport::FinessRefuse, {}};
            const Bilan b = ImporterTableSurPatient(rapport, NumAdminSej, sejourNouveau);
            if (lignes == 0)
                return {0, RaisonImport::LigneRejetee, motifsRefus()};
            if (b.trouves == 0)
                return {0, RaisonImport::Patient, {}};
            if (b.autrePatient > 0)
                return {0, RaisonImport::SejourAutrePatient, {}};
            if (b.nouveaux == 0)
                return {0, RaisonImport::SemaineStockee, {}};
            if (b.stockes < b.nouveaux)
                return {0, RaisonImport::ResumeRefuse, {}};
            return {1, RaisonImport::Aucune, {}, 0, 0, 0, 0, b.idSejour};
        }
        if (iMethode == 2) {
            Fic_Sej = nomCopie;
            ImporterFichierVersTable(rapport, copie, arret, Suite::LignesGardees);
            if (arret != 0)
                return {0, RaisonImport::FinessRefuse, {}};
            qsizetype lignes = 0;
            const qsizetype corriges = ModifierRHS(rapport, lignes);
            if (lignes == 0)
                return {0, RaisonImport::LigneRejetee, motifsRefus()};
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
    // The lines of a file must be what an export writes; the entry form's summary follows the stay card.
    j.typesJuges = suite == Suite::StockageParSejour;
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
        QString motif = juger(l, r);
        if (motif.isEmpty() && j.typesJuges)
            motif = jugerTypeActivite(r);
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
        prochain = NumeroSuivant::sejour(c, raison, QStringLiteral("SELECT IdSejour FROM Table1"));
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
