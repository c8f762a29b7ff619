// The proposed identifier of the patient card on a large main database (default 100,000 patients):
//   bench_patients [patients] [graine]
// Prints the best of five of the proposal (read from an index), of the same proposal by a pass over every
// identifier (the two must agree) and, in the same run, of a plain read of every PATIENT.IdPat, with their ratio.
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichePatient.h"
#include "Generateur.h"
#include "Mesures.h"
#include "NumeroSuivant.h"
#include "Schema.h"
#include "TexteDecimal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

using Mesures::meilleur;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Generateur::Options o = Mesures::options(app.arguments(), Mesures::Compte::Patients);

    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString chemin = dossier.filePath(QStringLiteral("Bdio.mdb"));
    try {
        Mesures::generer(chemin, o);

        const Base::Connexion connexion(chemin);
        QString propose;
        const double proposition =
            meilleur(5, {}, [&] { propose = FichePatient::ProposerIdPat(connexion).value_or(QString()); });
        qint64 lus = 0;
        const double lecture = meilleur(5, {}, [&] {
            Base::Requete q(connexion, QStringLiteral("SELECT IdPat FROM PATIENT"));
            q.executer();
            lus = 0;
            while (q.suivant()) {
                if (!q.valeur(0).toString().isEmpty())
                    ++lus;
            }
        });
        // The same number as a pass over every identifier gives, as the card proposed it before the index.
        QString parPassage;
        const double passage = meilleur(5, {}, [&] {
            const NumeroSuivant::Resultat r =
                NumeroSuivant::lire(connexion, QStringLiteral("SELECT IdPat FROM PATIENT"), TexteDecimal::kChiffresMax,
                                    NumeroSuivant::Autres::Ignores);
            parPassage = r.numero;
        });
        std::printf("  %-36s %9.1f ms   proposed \"%s\"\n", "proposed identifier (index)", proposition,
                    qPrintable(propose));
        std::printf("  %-36s %9.1f ms   proposed \"%s\" (%s)\n", "the same by a pass over every IdPat", passage,
                    qPrintable(parPassage), propose == parPassage ? "same" : "DIFFERENT");
        std::printf("  %-36s %9.1f ms   rows read %lld\n", "plain read of every IdPat", lecture, lus);
        std::printf("  ratio %.5f to the plain read (goal: under 100 ms at 1,000,000)\n", proposition / lecture);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
