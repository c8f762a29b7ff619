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

QString ligneDe(const FichierPatients::Valeurs& v)
{
    QString ligne;
    try {
        ligne = FichierPatients::ecrire(v);
    } catch (const Erreur& e) {
        throw Erreur(patient(v) + e.description());
    }
    for (int i = 0; i < FichierPatients::NbChamps; ++i) {
        const QChar c = Ansi::premierNonRepresentable(v[i]);
        if (!c.isNull())
            throw Erreur(patient(v) + QStringLiteral("le caractère « %1 » du champ %2 ne s'écrit pas en Windows-1252.")
                                          .arg(c)
                                          .arg(QLatin1String(FichierPatients::kChamps[i].nom)));
    }
    return ligne;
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
        // Checked just above: every character has its byte.
        octets += Ansi::encoder(ligneDe(v)).value_or(QByteArray());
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
    ImporterTablePatients(c, acceptees);
    iRet = InsererPatients(c, rapport);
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
        const auto v = lire(l);
        if (!v)
            return QStringLiteral("Longueur de ligne incorrecte");
        if (!ControlerDateN((*v)[DateN]))
            return QStringLiteral("Format Date Naissance incorrecte");
        if ((*v)[Sexe] != QLatin1String("1") && (*v)[Sexe] != QLatin1String("2"))
            return QStringLiteral("Sexe incorrecte");
        return QString();
    });
    RapportImport::ecrire(RapportImport::fichierTravail(kRapport), controle.rapport);
    RapportImport::ecrire(RapportImport::fichierTravail(kAcceptees), controle.acceptees);
    rapport = std::move(controle.rapport);
    return std::move(controle.acceptees);
}

void TransfertPatients::ImporterTablePatients(const Base::Connexion& c, const QStringList& lignes) const
{
    Base::Transaction t(c);
    for (const char* table : {"Table3", "Table2", "Table1"})
        c.executer(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(table));
    c.executer(QStringLiteral("CREATE TABLE Table1 (F1 TEXT)"));
    Base::Requete insertion(c, QStringLiteral("INSERT INTO Table1 (F1) VALUES (?)"));
    for (const QString& l : lignes)
        insertion.executer({l});
    ChargerTablePatients(c, lignes);
    t.valider();
}

void TransfertPatients::ChargerTablePatients(const Base::Connexion& c, const QStringList& lignes) const
{
    using namespace FichierPatients;
    c.executer(QStringLiteral("CREATE TABLE Table2 (Nom TEXT, Prenom TEXT, IdPat TEXT, DateN TEXT, Sexe TEXT, "
                              "CodeGeo TEXT, Archiver TEXT)"));
    Base::Requete insertion(c, QStringLiteral("INSERT INTO Table2 (Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const QString& l : lignes) {
        // Every line here passed the control, so it has the length of the layout.
        const Valeurs v = lire(l).value_or(Valeurs());
        const QString archiver = sansBlancs(v[Archiver]);
        // The identifier and the postal code keep their blanks, as the patient card stores them.
        insertion.executer({sansBlancs(v[Nom]), sansBlancs(v[Prenom]), v[IdPat], v[DateN], v[Sexe], v[CodeGeo],
                            archiver.isEmpty() ? QStringLiteral("0") : archiver});
    }
}

int TransfertPatients::InsererPatients(const Base::Connexion& c, QStringList& rapport) const
{
    struct Ligne
    {
        QString nom, prenom, idPat, dateN, sexe, codeGeo, archiver;
    };
    std::vector<Ligne> lignes;
    {
        Base::Requete q(c, QStringLiteral("SELECT Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, Archiver FROM Table2 "
                                          "ORDER BY rowid"));
        q.executer();
        while (q.suivant())
            lignes.push_back({q.valeur(0).toString(), q.valeur(1).toString(), q.valeur(2).toString(),
                              q.valeur(3).toString(), q.valeur(4).toString(), q.valeur(5).toString(),
                              q.valeur(6).toString()});
    }
    int echecs = 0;
    {
        Base::Transaction t(c);
        // Only the key's refusal is an existing patient; any other failure of the database ends the import.
        Base::Requete insertion(c, QStringLiteral("INSERT INTO PATIENT (Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, "
                                                  "Archiver) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
        for (const Ligne& l : lignes) {
            // The columns hold numbers: text there was refused by the former engine, a value out of range by
            // the card.
            bool insere = (l.sexe == QLatin1String("1") || l.sexe == QLatin1String("2")) &&
                          (l.archiver == QLatin1String("0") || l.archiver == QLatin1String("1"));
            if (insere) {
                insertion.executer({l.nom, l.prenom, l.idPat, l.dateN, l.sexe.toInt(), l.codeGeo, l.archiver.toInt()});
                insere = insertion.lignesTouchees() == 1;
            }
            if (insere)
                continue;
            if (echecs++ == 0)
                rapport << RapportImport::enteteDoublons();
            rapport << QStringLiteral(">Nom: ") + l.nom + QStringLiteral("; Prénom: ") + l.prenom;
        }
        t.valider();
    }
    rapport << RapportImport::kTiretsInsertion
            << QStringLiteral("Patient_Ajouter=") + QString::number(static_cast<qsizetype>(lignes.size()) - echecs)
            << QStringLiteral("Patient_Existant= ") + QString::number(echecs);
    RapportImport::ecrire(RapportImport::fichierTravail(kRapport), rapport);
    return echecs;
}
