#include "Class6.h"

#include "BaseCatalogue.h"
#include "Erreur.h"
#include "FichierCorrespondance.h"
#include "RapportImport.h"

#include <QScopeGuard>

namespace {

const QString kAcceptees = QStringLiteral("$Cor1.txt");
const QString kRapport = QStringLiteral("Import_Cor.err");

// The stay number as SEJOUR keys it, right-aligned in 7; empty when the text is not a whole number of at most
// 7 digits (a blank or a letter would be stored and then stop the numbering of new stays).
QString numeroSejour(const QString& texte)
{
    const QString t = LigneFixe::sansBlancs(texte);
    if (t.isEmpty() || t.size() > 7)
        return {};
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    }
    return QString::number(t.toInt()).rightJustified(7, QLatin1Char(' '));
}

} // namespace

Class6::Class6() = default;
Class6::~Class6() = default;

int Class6::TestTblExist(const QString& nomTable)
{
    try {
        if (m_cx)
            return BaseCatalogue::tableExiste(*m_cx, nomTable) ? 0 : -1;
        const Base::Connexion c(m_connexion);
        return BaseCatalogue::tableExiste(c, nomTable) ? 0 : -1;
    } catch (const Erreur&) {
        return -1;
    }
}

void Class6::Importer(const QString& sFichier, int& iRet)
{
    iRet = 0;
    m_cx = std::make_unique<Base::Connexion>(m_connexion);
    const auto fermer = qScopeGuard([this] { m_cx.reset(); });
    QStringList rapport;
    const QStringList acceptees = ControlerFichierCorrespondance(sFichier, rapport);
    iRet = static_cast<int>(acceptees.size());
    if (acceptees.isEmpty())
        return;
    // The work table and the stays together: a failure leaves both as they were.
    Base::Transaction t(*m_cx);
    TraiterFichierCorrespondance(acceptees);
    iRet = InsererSejours(rapport);
    t.valider();
    RapportImport::ecrire(RapportImport::fichierTravail(kRapport), rapport);
}

QStringList Class6::ControlerFichierCorrespondance(const QString& sFichier, QStringList& rapport) const
{
    RapportImport::Controle controle = RapportImport::controler(RapportImport::lire(sFichier), [](const QString& l) {
        using namespace FichierCorrespondance;
        if (l.size() != kLongueur)
            return QStringLiteral("Longueur de ligne incorrecte");
        // Stored in the stay, it would stop every RHS export and every correspondence file after.
        if (const LigneFixe::Champ* c = LigneFixe::champAvecControle(l, kChamps))
            return QStringLiteral("Caractère de contrôle dans le champ %1").arg(QLatin1String(c->nom));
        return QString();
    });
    RapportImport::ecrire(RapportImport::fichierTravail(kRapport), controle.rapport);
    RapportImport::ecrire(RapportImport::fichierTravail(kAcceptees), controle.acceptees);
    rapport = std::move(controle.rapport);
    return std::move(controle.acceptees);
}

void Class6::TraiterFichierCorrespondance(const QStringList& lignes)
{
    // No separate look for the table: a failure to read whether it is there would let the import go on.
    m_cx->executer(QStringLiteral("DROP TABLE IF EXISTS Table2"));
    EcrireSchema();
    ChargerTableSejours(lignes);
}

void Class6::EcrireSchema() const
{
    RapportImport::ecrire(RapportImport::fichierTravail(QStringLiteral("schema.ini")),
                          {QStringLiteral("[$Cor1.txt]"), QStringLiteral("Format = FixedLength"),
                           QStringLiteral("Col1=IdSejour Text Width 7"), QStringLiteral("Col2=IdPat Text Width 20"),
                           QStringLiteral("Col3=NumAdminSejour Text Width 20")});
}

void Class6::ChargerTableSejours(const QStringList& lignes)
{
    using namespace FichierCorrespondance;
    // Fields without their padding blanks (blanks only: a no-break space is part of the value), so that numbers
    // differing only by blanks group together; compared without regard to case, as SEJOUR compares them.
    m_cx->executer(QStringLiteral("CREATE TABLE Table2 (IdSejour TEXT COLLATE NOCASE, IdPat TEXT COLLATE NOCASE, "
                                  "NumAdminSejour TEXT COLLATE NOCASE)"));
    Base::Requete insertion(*m_cx,
                            QStringLiteral("INSERT INTO Table2 (IdSejour, IdPat, NumAdminSejour) VALUES (?, ?, ?)"));
    for (const QString& l : lignes) {
        // Every line here passed the control, so it has the length of the layout.
        const Valeurs v = lire(l).value_or(Valeurs());
        insertion.executer({LigneFixe::sansBlancs(v[IdSejour]), LigneFixe::sansBlancs(v[IdPat]),
                            LigneFixe::sansBlancs(v[NumAdminSejour])});
    }
}

int Class6::InsererSejours(QStringList& rapport)
{
    QStringList multiples;
    {
        Base::Requete q(*m_cx, QStringLiteral("SELECT NumAdminSejour FROM Table2 GROUP BY NumAdminSejour "
                                              "HAVING sum(IdPat <> '') > 1 ORDER BY NumAdminSejour"));
        q.executer();
        while (q.suivant())
            multiples << q.valeur(0).toString();
    }
    rapport << QStringLiteral("Numero_administratif_de_sejour_correspondant_plusieurs_patients=") +
                   QString::number(multiples.size());
    Base::Requete suppression(*m_cx, QStringLiteral("DELETE FROM Table2 WHERE NumAdminSejour = ?"));
    for (const QString& numero : multiples) {
        rapport << QStringLiteral("- N° ADM =") + numero;
        suppression.executer({numero});
    }

    struct Ligne
    {
        QString idSejour, idPat, numAdminSejour;
    };
    std::vector<Ligne> lignes;
    {
        Base::Requete q(*m_cx, QStringLiteral("SELECT IdSejour, IdPat, NumAdminSejour FROM Table2 ORDER BY rowid"));
        q.executer();
        while (q.suivant())
            lignes.push_back({q.valeur(0).toString(), q.valeur(1).toString(), q.valeur(2).toString()});
    }
    int echecs = 0;
    // Only the key's refusal is an existing stay; any other failure of the database ends the import.
    Base::Requete insertion(*m_cx, QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, NumAdminSejour) "
                                                  "VALUES (?, ?, ?) ON CONFLICT DO NOTHING"));
    for (const Ligne& l : lignes) {
        const QString numero = numeroSejour(l.idSejour);
        bool insere = !numero.isEmpty();
        if (insere) {
            insertion.executer({numero, l.idPat.leftJustified(20, QLatin1Char(' ')),
                                l.numAdminSejour.rightJustified(20, QLatin1Char(' '))});
            insere = insertion.lignesTouchees() == 1;
        }
        if (insere)
            continue;
        if (echecs++ == 0)
            rapport << RapportImport::enteteDoublons();
        rapport << QStringLiteral(">N°RSS: ") + l.idSejour + QStringLiteral("; N° IPP: ") + l.idPat +
                       QStringLiteral("; N° administratif de séjour: ") + l.numAdminSejour;
    }
    rapport << RapportImport::kTiretsInsertion
            << QStringLiteral("Séjours_Ajoutés=") + QString::number(static_cast<qsizetype>(lignes.size()) - echecs)
            << QStringLiteral("Séjours_Existant= ") + QString::number(echecs);
    return echecs;
}
