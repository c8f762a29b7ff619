// The saving of one weekly summary as the entry form's "Enregistrer" runs it (line built, grouped by the stand-in,
// stored by the summary service), on a generated main database (default 100,000 summaries):
//   bench_enregistrement [summaries] [seed] [saves]
// The first patient gets a new stay whose movement the stay card hands over, and each save stores its next free
// week (the best of 15 saves by default); as the reference, measured in the same run, the same saves on a database
// the generator fills with that patient alone (the same seed draws him first, with the same stays). Vantor.ini names
// the database (Base) and the establishment's FINESS number.
#include "Base.h"
#include "Class1.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FeuilleSansFenetre.h"
#include "FormatsRHS.h"
#include "Generateur.h"
#include "Groupage.h"
#include "Ini.h"
#include "Mesures.h"
#include "SejourNeuf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Feuille = FeuilleSansFenetre<SansDiagnostics>;

void ecrireIni(const char* section, const char* cle, const QString& valeur)
{
    if (!Module6::EcrireIni(Environnement::fichierIni(), QLatin1String(section), QLatin1String(cle), valeur))
        throw Erreur(QStringLiteral("Vantor.ini ne peut pas être écrit."));
}

// Opens the entry form on the new stay's movement, then saves `fois` of its free weeks one after the other, each
// typed as a user would; the best time of one save.
double enregistrer(const QString& base, const QString& patient, const QString& idSejour, int fois)
{
    ecrireIni("Fichiers", "Base", base);
    const QString chaine = Base::chaineConnexion(base);
    Groupage::Interlocuteur interlocuteur;
    std::vector<std::unique_ptr<Feuille>> feuilles;
    Fabrique<FenetreResume>::installer([&] {
        feuilles.push_back(std::make_unique<Feuille>(interlocuteur));
        return feuilles.back().get();
    });
    const TableauSM t = nouveauSejour(idSejour, QStringLiteral("BANC"));
    {
        Class1 service(interlocuteur);
        service.Connx(chaine);
        service.ConnAdo(chaine);
        service.DeclarSM(t);
        service.Ajouter(patient, t[IndexSM::IdMvt], {}, 1, 1);
    }
    Fabrique<FenetreResume>::installer({});
    if (feuilles.empty())
        throw Erreur(QStringLiteral("la feuille de saisie ne s'est pas ouverte"));
    FicheResume& f = feuilles.back()->fiche;
    const QStringList lundis = f.ecran().lundis;
    if (lundis.size() < fois)
        throw Erreur(QStringLiteral("%1 lundis libres seulement").arg(lundis.size()));

    const Base::Connexion c(base, Base::Acces::Lecture);
    // Each save must have stored its week.
    const auto verifier = [&](int k) {
        const qint64 stockes =
            c.valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE IdMvt = ?"), {t[IndexSM::IdMvt]}).toLongLong();
        if (f.enregistre() != 1 || stockes != k + 1)
            throw Erreur(QStringLiteral("semaine du %1 non enregistrée").arg(lundis[k]));
    };
    int k = -1;
    const double temps = Mesures::meilleur(
        fois,
        [&] {
            if (k >= 0)
                verifier(k);
            ++k;
            f.ecran().texteLundi = lundis[k];
            (void)f.cboLundi_Valider();
            f.ecran().Code = {QStringLiteral("Z501"), QStringLiteral("I639"), QStringLiteral("I10")};
            f.ecran().Dependance = {"2", "2", "3", "3", "2", "2"};
            f.ecran().Tmp[0] = QStringLiteral("30");
        },
        [&] { f.Enregistrer(); });
    verifier(k);
    return temps;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int fois = arguments.size() > 3 ? arguments.at(3).toInt() : 15;
    try {
        Generateur::Options o = Mesures::options(arguments, Mesures::Compte::Resumes);
        QTemporaryDir dossier;
        Environnement::definirDossierProgramme(dossier.path());
        const QDir d(dossier.path());
        d.mkpath(QStringLiteral("Bd"));
        d.mkpath(QStringLiteral("Temp"));
        ecrireIni("Fichiers", "Temp", d.filePath(QStringLiteral("Temp")));
        // The stand-in grouping program in every grouping folder, as the build installs it.
        for (const char* fonction : {"Kz12", "Kz23", "Kz24", "Kz34"}) {
            const QString cible = d.filePath(QStringLiteral("Groupage/") + QLatin1String(fonction));
            d.mkpath(cible);
            const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/") + QLatin1String(fonction));
            for (const QString& f : construit.entryList(QDir::Files))
                if (!QFile::copy(construit.filePath(f), cible + u'/' + f))
                    throw Erreur(QStringLiteral("programme de groupage absent (construire telbun_installe)"));
        }
        ecrireIni("Fichiers", "Tables", d.filePath(QStringLiteral("Groupage/Kz24")));
        ecrireIni("Fichiers", "Tables2007", d.filePath(QStringLiteral("Groupage/Kz34")));
        const QString cim = d.filePath(QStringLiteral("Bd/Cim.mde"));
        if (!QFile::copy(QStringLiteral(VANTOR_LIVRAISON_DIR "/Bd/Cim.mde"), cim))
            throw Erreur(QStringLiteral("catalogue de démonstration absent (construire catalogue_demo)"));
        QFile(cim).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ecrireIni("Fichiers", "Cim", cim);

        const QString grande = d.filePath(QStringLiteral("Bd/Grande.mdb"));
        const Generateur::Bilan b = Mesures::generer(grande, o);
        const QString petite = d.filePath(QStringLiteral("Bd/Petite.mdb"));
        o.patients = 1;
        o.rhsMax = -1;
        (void)Mesures::generer(petite, o);

        QString patient;
        QString finess;
        int sejour = 0;
        {
            const Base::Connexion c(grande, Base::Acces::Lecture);
            patient = c.valeur(QStringLiteral("SELECT IdPat FROM PATIENT ORDER BY IdPat LIMIT 1")).toString();
            finess = c.valeur(QStringLiteral("SELECT Finess FROM ETABLISSEMENT")).toString();
            sejour = c.valeur(QStringLiteral("SELECT max(CAST(IdSejour AS INTEGER)) FROM SEJOUR")).toInt() + 1;
            // The same seed draws the same first patient: the same row and the same summaries in both.
            const Base::Connexion p(petite, Base::Acces::Lecture);
            for (const char* sql : {"SELECT IdPat || DateN || Sexe || CodeGeo FROM PATIENT WHERE IdPat = ?",
                                    "SELECT count(*) FROM RHS JOIN MVT USING (IdMvt) JOIN SEJOUR USING (IdSejour) "
                                    "WHERE NumAdmin = ?"})
                if (c.valeur(QLatin1String(sql), {patient}) != p.valeur(QLatin1String(sql), {patient}))
                    throw Erreur(QStringLiteral("la base du seul patient ne tient pas le même patient"));
            if (p.valeur(QStringLiteral("SELECT count(*) FROM PATIENT")).toInt() != 1)
                throw Erreur(QStringLiteral("la base du seul patient tient d'autres patients"));
        }
        ecrireIni("Etablissement", "Finess", finess);

        const QString idSejour = QString::number(sejour).rightJustified(7, u' ');
        const double surGrande = enregistrer(grande, patient, idSejour, fois);
        const double surPetite = enregistrer(petite, patient, idSejour, fois);
        std::printf("\none summary saved (built, grouped, stored), best of %d\n", fois);
        Mesures::ligne("database of the patient alone (reference)", surPetite, surPetite);
        Mesures::ligne(qPrintable(QStringLiteral("database of %1 summaries (goal <= 2)").arg(b.rhs)), surGrande,
                       surPetite);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
