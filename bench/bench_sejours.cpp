// The stay card and the stay service on a large main database (default 100,000 patients):
//   bench_sejours [patients] [graine]
// Each figure is the best of five, against a reference measured in the same run:
//   - the card's check of an administrative stay number held by another patient, against the read of one stay
//     by its number;
//   - what a new stay runs before its card opens (open movements, next stay number, proposed administrative
//     number), against a plain read of the two numbers of every stay;
//   - the next stay number and the proposed administrative number, each read from its index, against the same
//     number by a pass over the column (the two must agree) and the plain read;
//   - the two numbers the stay card proposes for a new stay, read together as the stay service reads them (goal:
//     under 100 ms at 1,000,000 patients);
//   - what the indexes of the next numbers cost a bulk load: a plain insert of 300,000 stays in one transaction
//     into an empty database of the current layout, against the same layout without the three indexes (medians of
//     three, taken in turns).
#include "Base.h"
#include "CarteSejour.h"
#include "Class2.h"
#include "Environnement.h"
#include "FicheSejour.h"
#include "Generateur.h"
#include "Groupage.h"
#include "Mesures.h"
#include "NumeroSuivant.h"
#include "RequeteDirecte.h"
#include "Schema.h"
#include "TexteDecimal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using Mesures::meilleur;

namespace {

// A card that takes everything and shows nothing: only the service's own work is timed.
struct CarteMuette : CarteSejour
{
    static inline int montrees = 0;
    void Connection(const QString&) override {}
    void ConnectionADO(const QString&) override {}
    void ClePatient(const QString&) override {}
    void CleAdmSejour(const QString&) override {}
    void CleSejour(const QString&) override {}
    void CleMvt(const QString&) override {}
    void iView(qint16) override {}
    void Definir_Struct() override {}
    void RemplirInfos(int, int) override {}
    void RemplirCombo(const QStringList&, const QStringList&, const QString&) override {}
    void RemplirUm() override {}
    void montrer() override
    {
        ++montrees;
        delete this;
    }
    void abandonner() override { delete this; }
};

// Messages are counted, never shown.
struct Silencieux : Groupage::Interlocuteur
{
    int messages = 0;
    void message(const QString&, const QString&, Icone) override { ++messages; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int patients = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const quint32 graine = argc > 2 ? QString::fromLocal8Bit(argv[2]).toUInt() : 1;
    QTemporaryDir dossier;
    Environnement::definirDossierProgramme(dossier.path());
    const QString chemin = dossier.filePath(QStringLiteral("Bdio.mdb"));
    try {
        Schema::creerBaseCourante(chemin);
        const QString chaine = Base::chaineConnexion(chemin);
        const Generateur::Bilan b = Generateur::remplir(chaine, {patients, graine, -1});
        std::printf("%lld patients, %lld séjours, %lld mouvements\n", static_cast<long long>(b.patients),
                    static_cast<long long>(b.sejours), static_cast<long long>(b.mouvements));

        const Base::Connexion c(chemin);
        const QString idPat = c.valeur(QStringLiteral("SELECT NumAdmin FROM SEJOUR ORDER BY rowid LIMIT 1")).toString();
        const QString idSejour =
            c.valeur(QStringLiteral("SELECT IdSejour FROM SEJOUR ORDER BY rowid DESC LIMIT 1")).toString();
        const QString numAdmin =
            c.valeur(QStringLiteral("SELECT NumAdminSejour FROM SEJOUR ORDER BY rowid DESC LIMIT 1")).toString();

        constexpr int kFois = 1000;
        Silencieux silencieux;
        FicheSejour fiche(silencieux);
        fiche.Connection(chaine);
        fiche.ClePatient(idPat);
        const double controle = meilleur(5, {}, [&] {
            for (int i = 0; i < kFois; ++i)
                (void)fiche.quitterIdSejour(numAdmin);
        });
        const double lecture = meilleur(5, {}, [&] {
            for (int i = 0; i < kFois; ++i)
                (void)c.valeur(QStringLiteral("SELECT NumAdminSejour FROM SEJOUR WHERE IdSejour = ?"), {idSejour});
        });
        std::printf("numéro administratif, %d contrôles : %.1f ms ; %d lectures d'un séjour : %.1f ms (x %.2f)\n",
                    kFois, controle, kFois, lecture, controle / lecture);

        Fabrique<CarteSejour>::installer([]() -> CarteSejour* { return new CarteMuette; });
        const double ajout = meilleur(5, {}, [&] {
            Class2 service(silencieux);
            service.ConnxADO(chaine);
            service.Connx(chaine);
            service.Ajouter(idPat, QString(), QString());
        });
        const double releve = meilleur(5, {}, [&] {
            Base::Requete q(c, QStringLiteral("SELECT IdSejour, NumAdminSejour FROM SEJOUR"));
            q.executer();
            while (q.suivant()) {
                (void)q.valeur(0).toString();
                (void)q.valeur(1).toString();
            }
        });
        std::printf("nouveau séjour avant sa fiche : %.1f ms (%d fiches ouvertes, %d messages) ; lecture des numéros "
                    "de tous les séjours : %.1f ms (x %.3f)\n",
                    ajout, CarteMuette::montrees, silencieux.messages, releve, ajout / releve);

        // Each number from its index, against the same number by a pass over the column (the two must agree).
        using NumeroSuivant::Autres;
        const auto numero = [&](const char* nom, NumeroSuivant::Colonne colonne, int chiffres, Autres autres) {
            NumeroSuivant::Resultat parIndex;
            NumeroSuivant::Resultat parPassage;
            const double index = meilleur(5, {}, [&] { parIndex = NumeroSuivant::lire(c, colonne, chiffres, autres); });
            const QString sql =
                QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(colonne.colonne), QLatin1String(colonne.table));
            const double passage = meilleur(5, {}, [&] { parPassage = NumeroSuivant::lire(c, sql, chiffres, autres); });
            std::printf("%s : index %.2f ms (\"%s\") ; passage sur la colonne %.1f ms (\"%s\", %s) ; lecture des "
                        "numéros de tous les séjours %.1f ms (x %.4f)\n",
                        nom, index, qPrintable(parIndex.numero), passage, qPrintable(parPassage.numero),
                        parIndex.etat == parPassage.etat && parIndex.numero == parPassage.numero ? "identique"
                                                                                                 : "DIFFÉRENT",
                        releve, index / releve);
        };
        numero("numéro de séjour suivant", NumeroSuivant::kIdSejour, 7, Autres::Inconnu);
        numero("numéro administratif proposé", NumeroSuivant::kNumAdminSejour, TexteDecimal::kChiffresMax,
               Autres::BlancsIgnores);

        QString raison;
        QString proposes;
        const double numeros = meilleur(5, {}, [&] {
            const std::optional<QString> sejour = NumeroSuivant::sejour(c, raison);
            const NumeroSuivant::Resultat admin = NumeroSuivant::lire(
                c, NumeroSuivant::kNumAdminSejour, TexteDecimal::kChiffresMax, Autres::BlancsIgnores);
            proposes = sejour.value_or(raison) + QStringLiteral(" / ") + admin.numero;
        });
        std::printf("numéros proposés par la fiche d'un nouveau séjour (\"%s\") : %.2f ms ; but : moins de 100 ms à "
                    "1 000 000 patients (%d ici) : %s\n",
                    qPrintable(proposes), numeros, patients, numeros < 100 ? "tenu" : "NON TENU");

        // The stays of a bulk load: numbers in order, administrative numbers as another system gives them.
        constexpr int kInseres = 300000;
        const QString essai = dossier.filePath(QStringLiteral("Insertion.mdb"));
        const auto inserer = [&](bool index) {
            Mesures::nouvelleBase(essai);
            if (!index)
                Mesures::retirerIndexNumeros(essai);
            const Base::Connexion ci(essai);
            return Mesures::mesurer([&] {
                Base::Transaction t(ci);
                RequeteDirecte q(ci, QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv, "
                                                    "NumAdminSejour) VALUES (?, ?, ?, ?)"));
                quint64 admin = 1;
                for (int i = 1; i <= kInseres; ++i) {
                    admin = (admin * 6364136223846793005ULL + 1442695040888963407ULL) % 1000000007ULL;
                    q.texte(0, QString::number(i).rightJustified(7, u' '));
                    q.texte(1, QStringLiteral("P%1").arg(i % 200000).leftJustified(20, u' '));
                    q.entier(2, 1 + i % 8);
                    q.texte(3, QString::number(admin).rightJustified(20, u' '));
                    q.executer();
                }
                t.valider();
            });
        };
        std::vector<double> avec, sans;
        for (int essais = 0; essais < 3; ++essais) {
            avec.push_back(inserer(true));
            sans.push_back(inserer(false));
        }
        const double a = Mesures::mediane(avec);
        const double s = Mesures::mediane(sans);
        std::printf("insertion de %d séjours : %.1f ms avec les index des numéros, %.1f ms sans eux (x %.2f)\n",
                    kInseres, a, s, a / s);
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
