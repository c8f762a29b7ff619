#include "Chargeur.h"

#include "Ansi.h"
#include "Base.h"
#include "Erreur.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"
#include "RapportImport.h"
#include "Reglages.h"
#include "Schema.h"
#include "Semaines.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace Chargeur {

namespace {

struct Compte
{
    QStringList refus;
    int ecrites = 0;
};

void refuser(Compte& c, const QString& ligne, const QString& motif)
{
    c.refus << ligne + QStringLiteral(" --> ") + motif;
}

// A character no file of the program may carry in a field: the C0 and C1 controls, which is also what the five
// bytes Windows-1252 leaves undefined read as.
bool controle(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

// The reason a line holding such a character is refused, naming its first field that does; empty when none does.
template <std::size_t N> QString motifControle(const QString& ligne, const std::array<LigneFixe::Champ, N>& champs)
{
    for (const LigneFixe::Champ& champ : champs) {
        const QStringView v = LigneFixe::lire(ligne, champ);
        if (std::any_of(v.begin(), v.end(), controle))
            return QStringLiteral("Caractère de contrôle dans le champ %1").arg(QLatin1String(champ.nom));
    }
    return {};
}

bool blanc(QStringView v)
{
    return v.trimmed().isEmpty();
}

void chargerPatients(const Base::Connexion& cx, const QStringList& lignes, Compte& c)
{
    using namespace FichierPatients;
    Base::Requete insertion(cx, QStringLiteral("INSERT INTO PATIENT (Nom, Prenom, IdPat, DateN, Sexe, CodeGeo, "
                                               "Archiver) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    for (const QString& l : lignes) {
        const auto v = lire(l);
        if (!v) {
            refuser(c, l, QStringLiteral("Longueur de ligne incorrecte"));
            continue;
        }
        if (const QString motif = motifControle(l, kChamps); !motif.isEmpty()) {
            refuser(c, l, motif);
            continue;
        }
        if (blanc((*v)[IdPat])) {
            refuser(c, l, QStringLiteral("Identifiant patient absent"));
            continue;
        }
        if (sansBlancs((*v)[Nom]).isEmpty()) {
            refuser(c, l, QStringLiteral("Nom absent"));
            continue;
        }
        if (!dateNaissanceValide((*v)[DateN])) {
            refuser(c, l, QStringLiteral("Format Date Naissance incorrecte"));
            continue;
        }
        const QString sexe = (*v)[Sexe];
        const QString archiver = sansBlancs((*v)[Archiver]).isEmpty() ? QStringLiteral("0") : (*v)[Archiver];
        if (sexe != QLatin1String("1") && sexe != QLatin1String("2")) {
            refuser(c, l, QStringLiteral("Sexe incorrecte"));
            continue;
        }
        if (archiver != QLatin1String("0") && archiver != QLatin1String("1")) {
            refuser(c, l, QStringLiteral("Archivage incorrect"));
            continue;
        }
        // The identifier and the postal code keep their blanks, as the patient card stores them.
        insertion.executer({sansBlancs((*v)[Nom]), sansBlancs((*v)[Prenom]), (*v)[IdPat], (*v)[DateN], sexe.toInt(),
                            (*v)[CodeGeo], archiver.toInt()});
        if (insertion.lignesTouchees() == 1)
            ++c.ecrites;
        else
            refuser(c, l, QStringLiteral("Patient déjà présent"));
    }
}

// The stay number as SEJOUR keys it, right-aligned in 7; empty when it is not a whole number from 1 to 9999999
// (stays are numbered from 1).
QString numeroSejour(const QString& texte)
{
    const QString t = texte.trimmed();
    if (t.isEmpty() || t.size() > 7)
        return {};
    for (const QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return {};
    }
    const int n = t.toInt();
    return n > 0 ? QString::number(n).rightJustified(7, QLatin1Char(' ')) : QString();
}

void chargerSejours(const Base::Connexion& cx, const QStringList& lignes, Compte& c)
{
    using namespace FichierCorrespondance;
    // An administrative stay number given to several stays in the file is kept out, every line of it: it would
    // not say which stay it is.
    struct Usage
    {
        int lignes = 0;
        QSet<QString> patients;
    };
    QHash<QString, Usage> usages;
    for (const QString& l : lignes) {
        if (const auto v = lire(l); v && !blanc((*v)[IdPat])) {
            Usage& u = usages[(*v)[NumAdminSejour].trimmed().toCaseFolded()];
            ++u.lignes;
            u.patients.insert((*v)[IdPat].trimmed().toCaseFolded());
        }
    }
    Base::Requete patient(cx, QStringLiteral("SELECT 1 FROM PATIENT WHERE IdPat = ?"));
    Base::Requete insertion(cx, QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, NumAdminSejour) "
                                               "VALUES (?, ?, ?) ON CONFLICT DO NOTHING"));
    for (const QString& l : lignes) {
        const auto v = lire(l);
        if (!v) {
            refuser(c, l, QStringLiteral("Longueur de ligne incorrecte"));
            continue;
        }
        if (const QString motif = motifControle(l, kChamps); !motif.isEmpty()) {
            refuser(c, l, motif);
            continue;
        }
        if (blanc((*v)[IdPat])) {
            refuser(c, l, QStringLiteral("Identifiant patient absent"));
            continue;
        }
        const QString numAdmin = (*v)[NumAdminSejour].trimmed();
        const Usage& usage = usages[numAdmin.toCaseFolded()];
        if (usage.patients.size() > 1) {
            refuser(c, l, QStringLiteral("Numéro administratif de séjour de plusieurs patients"));
            continue;
        }
        if (usage.lignes > 1) {
            refuser(c, l, QStringLiteral("Numéro administratif de séjour de plusieurs séjours du patient"));
            continue;
        }
        const QString numero = numeroSejour((*v)[IdSejour]);
        if (numero.isEmpty()) {
            refuser(c, l, QStringLiteral("Numéro de séjour incorrect"));
            continue;
        }
        // The stay hangs on its patient by the identifier as PATIENT holds it, padded to 20.
        const QString idPat = (*v)[IdPat].trimmed().leftJustified(20, QLatin1Char(' '));
        patient.executer({idPat});
        const bool connu = patient.suivant();
        patient.finir();
        if (!connu) {
            refuser(c, l, QStringLiteral("Patient inconnu"));
            continue;
        }
        insertion.executer({numero, idPat, numAdmin.rightJustified(20, QLatin1Char(' '))});
        if (insertion.lignesTouchees() == 1)
            ++c.ecrites;
        else
            refuser(c, l, QStringLiteral("Séjour déjà présent"));
    }
}

} // namespace

int executer(Sorte sorte, const QStringList& arguments)
{
    if (arguments.size() < 2)
        return 1;
    const QString donnees = arguments[0];
    const QString sortie = arguments[1];
    const QString numero = arguments.value(2);

    QStringList compteRendu{QStringLiteral("Fichier %1 : %2").arg(numero, QDir::toNativeSeparators(donnees))};
    Compte c;
    int code = 0;
    try {
        const QStringList lignes = RapportImport::lire(donnees);
        // An existing database only: never a new, empty one in place of a missing one.
        const Base::Connexion cx(Reglages::cheminBase());
        // Each line is a statement of its own, which the triggers of PATIENT make keep a journal of the pages it
        // changes until it ends: a few pages, kept in memory rather than written to a file for every line.
        cx.executer(QStringLiteral("PRAGMA temp_store = MEMORY"));
        Base::Transaction t(cx);
        if (sorte == Sorte::Patients) {
            chargerPatients(cx, lignes, c);
            // The new patients go into the search index with them: the program's first search after the load
            // has nothing left to write.
            if (Schema::rechercheIndexee(cx))
                Schema::ecrireRechercheEnAttente(cx);
        } else {
            chargerSejours(cx, lignes, c);
        }
        t.valider();
    } catch (const Erreur& e) {
        c.ecrites = 0;
        c.refus.clear();
        compteRendu << QStringLiteral("Erreur : ") + e.description();
        code = 1;
    }
    compteRendu << c.refus << QStringLiteral("Total_Ecrite=") + QString::number(c.ecrites)
                << QStringLiteral("Total_Erreur=") + QString::number(c.refus.size() + code);
    // Characters without a Windows-1252 byte (a path) are written as "?": the account must still be written.
    QByteArray octets;
    for (const QString& l : compteRendu) {
        octets += Ansi::encoder(l).value_or(l.toLatin1());
        octets += "\r\n";
    }
    if (!Ansi::ecrireOctets(sortie, octets))
        return 1;
    return code;
}

} // namespace Chargeur
