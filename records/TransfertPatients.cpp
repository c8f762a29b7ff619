#include "TransfertPatients.h"

#include "Ansi.h"
#include "BaseCatalogue.h"
#include "Erreur.h"
#include "FichierPatients.h"
#include "Fichiers.h"
#include "RapportImport.h"
#include "Semaines.h"

#include <QDir>

namespace {

const QString kAcceptees = QStringLiteral("$P1.txt");
const QString kRapport = QStringLiteral("Import_Pat.err");

// Blanks only: a tab read from a file is part of the value.
QString sansBlancs(QStringView v)
{
    qsizetype debut = 0;
    qsizetype fin = v.size();
    while (debut < fin && v[debut] == QLatin1Char(' '))
        ++debut;
    while (fin > debut && v[fin - 1] == QLatin1Char(' '))
        --fin;
    return v.sliced(debut, fin - debut).toString();
}

// Who a failure of the export is about.
QString patient(const FichierPatients::Valeurs& v)
{
    using namespace FichierPatients;
    return QStringLiteral("Exportation des patients interrompue, aucun fichier écrit.\r\nPatient « %1 » (%2 %3) : ")
        .arg(sansBlancs(v[IdPat]), v[Nom], v[Prenom]);
}

// The patient's line in the file's bytes.
QByteArray ligneDe(const FichierPatients::Valeurs& v)
{
    QString ligne;
    try {
        ligne = FichierPatients::ecrire(v);
    } catch (const Erreur& e) {
        throw Erreur(patient(v) + e.description());
    }
    if (auto octets = Ansi::encoder(ligne))
        return std::move(*octets);
    for (int i = 0; i < FichierPatients::NbChamps; ++i) {
        const QChar c = Ansi::premierNonRepresentable(v[i]);
        if (!c.isNull())
            throw Erreur(patient(v) + QStringLiteral("le caractère « %1 » du champ %2 ne s'écrit pas en Windows-1252.")
                                          .arg(c)
                                          .arg(QLatin1String(FichierPatients::kChamps[i].nom)));
    }
    throw Erreur(patient(v) + QStringLiteral("la ligne ne s'écrit pas en Windows-1252."));
}

} // namespace

int TransfertPatients::TestTblExist(const QString& nomTable) const
{
    try {
        const Base::Connexion c(m_connexion);
        return BaseCatalogue::tableExiste(c, nomTable) ? 0 : -1;
    } catch (const Erreur&) {
        return -1;
    }
}

void TransfertPatients::Exporter(const QString& sFichier, const QString& sDir, int& iRet)
{
    iRet = 0;
    {
        const Base::Connexion c(m_connexion);
        ExporterPatients(c, QDir(sDir).filePath(sFichier));
    }
    int lignes = 0;
    Module6::RetirerGuillemets(sFichier, sDir, lignes);
    iRet = lignes;
}

void TransfertPatients::ExporterPatients(const Base::Connexion& c, const QString& chemin) const
{
    {
        // No work table is needed any more: the lines go straight to the file.
        Base::Transaction t(c);
        c.executer(QStringLiteral("DROP TABLE IF EXISTS Table1"));
        c.executer(QStringLiteral("UPDATE PATIENT SET DateN = '00000000' WHERE trim(coalesce(DateN, '')) = ''"));
        c.executer(QStringLiteral("UPDATE PATIENT SET Archiver = 0 WHERE trim(coalesce(Archiver, '')) = ''"));
        t.valider();
    }
    QByteArray octets;
    Base::Requete q(c, QStringLiteral("SELECT Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver FROM PATIENT "
                                      "ORDER BY Nom, Prenom"));
    q.executer();
    FichierPatients::Valeurs v;
    while (q.suivant()) {
        for (int i = 0; i < FichierPatients::NbChamps; ++i)
            v[i] = q.valeur(i).toString();
        octets += ligneDe(v);
        octets += "\r\n";
    }
    if (!Ansi::ecrireOctets(chemin, octets))
        throw Erreur(75,
                     QStringLiteral("Exportation des patients interrompue : écriture impossible de %1.").arg(chemin));
}

void TransfertPatients::Importer(const QString& sFichier, int& iRet)
{
    iRet = 0;
    const Base::Connexion c(m_connexion);
    QStringList rapport;
    const QStringList acceptees = ControlerFichierPatients(sFichier, rapport);
    iRet = static_cast<int>(acceptees.size());
    if (acceptees.isEmpty())
        return;
    // The work tables and the patients together: a failure leaves both as they were.
    Base::Transaction t(c);
    iRet = InsererPatients(c, ImporterTablePatients(c, acceptees), rapport);
    t.valider();
    RapportImport::ecrire(RapportImport::fichierTravail(kRapport), rapport);
}

bool TransfertPatients::ControlerDateN(QStringView texte)
{
    if (texte.size() != 8)
        return false;
    for (const QChar ch : texte) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    if (texte == QLatin1String("00000000"))
        return true;
    const QString avecBarres =
        texte.first(2).toString() + u'/' + texte.sliced(2, 2).toString() + u'/' + texte.sliced(4).toString();
    return Semaines::lireDate(avecBarres).isValid();
}

QStringList TransfertPatients::ControlerFichierPatients(const QString& sFichier, QStringList& rapport) const
{
    using namespace FichierPatients;
    const QStringList lignes = RapportImport::lire(sFichier);
    RapportImport::Controle controle = RapportImport::controler(lignes, [](const QString& l) {
        if (l.size() != kLongueur)
            return QStringLiteral("Longueur de ligne incorrecte");
        if (!ControlerDateN(champ(l, DateN)))
            return QStringLiteral("Format Date Naissance incorrecte");
        const QStringView sexe = champ(l, Sexe);
        if (sexe != QLatin1String("1") && sexe != QLatin1String("2"))
            return QStringLiteral("Sexe incorrecte");
        return QString();
    });
    RapportImport::ecrire(RapportImport::fichierTravail(kRapport), controle.rapport);
    RapportImport::ecrire(RapportImport::fichierTravail(kAcceptees), controle.acceptees);
    rapport = std::move(controle.rapport);
    return std::move(controle.acceptees);
}

std::vector<FichierPatients::Valeurs> TransfertPatients::ImporterTablePatients(const Base::Connexion& c,
                                                                               const QStringList& lignes) const
{
    for (const char* table : {"Table3", "Table2", "Table1"})
        c.executer(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(table));
    c.executer(QStringLiteral("CREATE TABLE Table1 (F1 TEXT)"));
    Base::Requete insertion(c, QStringLiteral("INSERT INTO Table1 (F1) VALUES (?)"));
    for (const QString& l : lignes)
        insertion.executer({l});
    return ChargerTablePatients(c, lignes);
}

std::vector<FichierPatients::Valeurs> TransfertPatients::ChargerTablePatients(const Base::Connexion& c,
                                                                              const QStringList& lignes) const
{
    using namespace FichierPatients;
    c.executer(QStringLiteral("CREATE TABLE Table2 (Nom TEXT, Prenom TEXT, IdPat TEXT, DateN TEXT, Sexe TEXT, "
                              "CodeGeo TEXT, Archiver TEXT)"));
    Base::Requete insertion(c, QStringLiteral("INSERT INTO Table2 (Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    std::vector<Valeurs> table2;
    table2.reserve(lignes.size());
    for (const QString& l : lignes) {
        // Every line here passed the control, so it has the length of the layout.
        Valeurs v = lire(l).value_or(Valeurs());
        v[Nom] = sansBlancs(v[Nom]);
        v[Prenom] = sansBlancs(v[Prenom]);
        // The identifier and the postal code keep their blanks, as the patient card stores them.
        if (sansBlancs(v[Archiver]).isEmpty())
            v[Archiver] = QStringLiteral("0");
        insertion.executer({v[Nom], v[Prenom], v[IdPat], v[DateN], v[Sexe], v[CodeGeo], v[Archiver]});
        table2.push_back(std::move(v));
    }
    return table2;
}

int TransfertPatients::InsererPatients(const Base::Connexion& c, const std::vector<FichierPatients::Valeurs>& table2,
                                       QStringList& rapport) const
{
    using namespace FichierPatients;
    int echecs = 0;
    {
        // Only the key's refusal is an existing patient; any other failure of the database ends the import.
        Base::Requete insertion(c, QStringLiteral("INSERT INTO PATIENT (Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, "
                                                  "Archiver) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
        for (const Valeurs& v : table2) {
            // The columns hold numbers: text there was refused by the former engine, a value out of range by
            // the card.
            bool insere = (v[Sexe] == QLatin1String("1") || v[Sexe] == QLatin1String("2")) &&
                          (v[Archiver] == QLatin1String("0") || v[Archiver] == QLatin1String("1"));
            if (insere) {
                insertion.executer(
                    {v[Nom], v[Prenom], v[IdPat], v[DateN], v[Sexe].toInt(), v[CodeGeo], v[Archiver].toInt()});
                insere = insertion.lignesTouchees() == 1;
            }
            if (insere)
                continue;
            if (echecs++ == 0)
                rapport << RapportImport::enteteDoublons();
            rapport << QStringLiteral(">Nom: ") + v[Nom] + QStringLiteral("; Prénom: ") + v[Prenom];
        }
    }
    rapport << RapportImport::kTiretsInsertion
            << QStringLiteral("Patient_Ajouter=") + QString::number(static_cast<qsizetype>(table2.size()) - echecs)
            << QStringLiteral("Patient_Existant= ") + QString::number(echecs);
    return echecs;
}
