// Start-up upgrades of an oldest-layout main database of N weekly summaries (default 100,000):
//   bench_miseaniveau [résumés] [graine] [--base <fichier>]
// Times the upgrades of a first start (the columns added and completed, the stays' numbers, the indexes) against one
// plain UPDATE that writes the same columns of every summary on a copy of the same file, then the upgrade checks of
// the next start (medians of three). Then the one-time upgrade of the weeks of the stays whose type carries no dates,
// every one of those weeks typed 1 first, against one plain UPDATE of every summary's type, taken in turns. With
// --base, the oldest-layout database is that file (made there when it does not exist, and kept; generer_base
// --ancienne makes one too).
#include "Base.h"
#include "Erreur.h"
#include "Generateur.h"
#include "Mesures.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Every message of the upgrades is a failure.
struct Silence : Groupage::Interlocuteur
{
    QStringList messages;
    void message(const QString& texte, const QString&, Icone) override { messages << texte; }
};

void demarrer(const QString& chemin)
{
    Silence s;
    Module1::AjouterChampsOpt(Base::chaineConnexion(chemin));
    Module1::MettreANiveauBase(chemin, s);
    if (!s.messages.isEmpty())
        throw Erreur(s.messages.join(QLatin1Char('\n')));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const QString fichierBase = Mesures::optionBase(args);
    const Generateur::Options o = Mesures::options(args, Mesures::Compte::Resumes);
    QTemporaryDir dossier;
    const QString source = fichierBase.isEmpty() ? dossier.filePath(QStringLiteral("Ancienne.mdb")) : fichierBase;
    const QString chemin = dossier.filePath(QStringLiteral("Bdio.mdb"));
    const QString reference = dossier.filePath(QStringLiteral("Reference.mdb"));
    try {
        if (!QFileInfo::exists(source)) {
            Schema::creerAncienneBase(source);
            const Generateur::Bilan b = Generateur::remplir(Base::chaineConnexion(source), o);
            std::printf("base de l'ancienne disposition : %lld patients, %lld séjours, %lld mouvements, %lld "
                        "résumés\n",
                        b.patients, b.sejours, b.mouvements, b.rhs);
        }
        const qlonglong resumes =
            Base::Connexion(source).valeur(QStringLiteral("SELECT count(*) FROM RHS")).toLongLong();

        // The reference writes the same columns of every summary, once, with constants.
        QStringList affectations;
        for (int i = 6; i <= 20; ++i)
            affectations << QStringLiteral("Diag%1 = '        '").arg(i);
        affectations << QStringLiteral("ZoneReservee = '   '") << QStringLiteral("TypeActiv = '1'");
        const QString simple = QStringLiteral("UPDATE RHS SET ") + affectations.join(QStringLiteral(", "));

        std::vector<double> premiers;
        std::vector<double> suivants;
        std::vector<double> references;
        for (int k = 0; k < 3; ++k) {
            Mesures::copierFichier(source, chemin);
            premiers.push_back(Mesures::mesurer([&] { demarrer(chemin); }));
            {
                const Base::Connexion c(chemin);
                const qlonglong restants =
                    c.valeur(QStringLiteral("SELECT (SELECT count(*) FROM RHS WHERE Diag20 IS NULL OR ZoneReservee IS "
                                            "NULL) + (SELECT count(*) FROM SEJOUR WHERE NumAdminSejour IS NULL) + "
                                            "(SELECT count(*) FROM RHS AS R JOIN SEJOUR AS S ON S.IdSejour = "
                                            "substr(R.IdMvt, 1, 7) WHERE R.TypeActiv IS NOT S.TypeActiv)"))
                        .toLongLong();
                if (restants != 0)
                    throw Erreur(QStringLiteral("mise à niveau incomplète : %1 lignes").arg(restants));
            }
            suivants.push_back(Mesures::mesurer([&] { demarrer(chemin); }));

            Mesures::copierFichier(source, reference);
            {
                const Base::Connexion c(reference);
                Base::Transaction t(c);
                for (const QString& colonne : Schema::colonnesAjouteesRhs())
                    c.executer(QStringLiteral("ALTER TABLE RHS ADD COLUMN %1 TEXT").arg(colonne));
                t.valider();
            }
            references.push_back(Mesures::mesurer([&] {
                const Base::Connexion c(reference);
                Base::Transaction t(c);
                c.executer(simple);
                t.valider();
            }));
        }
        const double premier = Mesures::mediane(premiers);
        const double plain = Mesures::mediane(references);
        std::printf("%lld résumés de l'ancienne disposition (médianes de 3)\n", resumes);
        std::printf("  premier démarrage                      %10.1f ms\n", premier);
        std::printf("  référence : un UPDATE de chaque résumé %10.1f ms\n", plain);
        std::printf("  rapport                                %10.2f (objectif <= 2)\n", premier / plain);
        std::printf("  démarrage suivant                      %10.1f ms (objectif < 50 ms)\n",
                    Mesures::mediane(suivants));

        // The weeks' upgrade at its worst: every week of a stay whose type carries no dates typed 1.
        Mesures::copierFichier(source, chemin);
        demarrer(chemin);
        const QString travail = dossier.filePath(QStringLiteral("Semaines.mdb"));
        qlonglong aRetyper = 0;
        const auto preparer = [&] {
            Mesures::copierFichier(chemin, travail);
            const Base::Connexion c(travail);
            c.executer(QStringLiteral("DELETE FROM MAJ WHERE Cle = ?"), {Schema::kTypesSemaines});
            aRetyper = c.executer(QStringLiteral("UPDATE RHS SET TypeActiv = '1' WHERE substr(IdMvt, 1, 7) IN (SELECT "
                                                 "IdSejour FROM SEJOUR WHERE TypeActiv IN (2, 3, 4, 6, 7, 8))"))
                           .numRowsAffected();
        };
        std::vector<double> retypages;
        std::vector<double> types;
        for (int k = 0; k < 3; ++k) {
            preparer();
            retypages.push_back(
                Mesures::mesurer([&] { Module1::RetyperSemainesSansDates(Base::chaineConnexion(travail)); }));
            const qlonglong restants =
                Base::Connexion(travail)
                    .valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE TypeActiv = '1' AND substr(IdMvt, 1, 7) IN "
                                           "(SELECT IdSejour FROM SEJOUR WHERE TypeActiv IN (2, 3, 4, 6, 7, 8))"))
                    .toLongLong();
            if (restants != 0)
                throw Erreur(QStringLiteral("semaines non retypées : %1").arg(restants));
            preparer();
            types.push_back(Mesures::mesurer([&] {
                const Base::Connexion c(travail);
                Base::Transaction t(c);
                c.executer(QStringLiteral("UPDATE RHS SET TypeActiv = '2'"));
                t.valider();
            }));
        }
        std::printf("%lld semaines des séjours sans dates typées 1 (médianes de 3)\n", aRetyper);
        std::printf("  référence : un UPDATE du type de chaque résumé %10.1f ms\n", Mesures::mediane(types));
        Mesures::ligne("retypage des semaines", Mesures::mediane(retypages), Mesures::mediane(types));
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
