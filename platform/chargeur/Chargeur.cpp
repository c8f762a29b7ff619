#include "Chargeur.h"

#include "Ansi.h"
#include "Base.h"
#include "Erreur.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"
#include "RapportImport.h"
#include "Reglages.h"
#include "Semaines.h"

#include <QDir>
#include <QHash>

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

// Blanks only: a tab read from a file is part of the value, as the patient import keeps it.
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

bool dateValide(QStringView t)
{
    if (t.size() != 8)
        return false;
    for (const QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    if (t == QLatin1String("00000000"))
        return true;
    return Semaines::lireDate(t.first(2).toString() + u'/' + t.sliced(2, 2).toString() + u'/' + t.sliced(4).toString())
        .isValid();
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
        if (!dateValide((*v)[DateN])) {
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

// The stay number as SEJOUR keys it, right-aligned in 7; empty when it is not a whole number of 7 digits at most.
QString numeroSejour(const QString& texte)
{
    const QString t = texte.trimmed();
    if (t.isEmpty() || t.size() > 7)
        return {};
    for (const QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return {};
    }
    return QString::number(t.toInt()).rightJustified(7, QLatin1Char(' '));
}

void chargerSejours(const Base::Connexion& cx, const QStringList& lignes, Compte& c)
{
    using namespace FichierCorrespondance;
    // An administrative stay number given to several patients in the file is kept out, every line of it.
    QHash<QString, int> patients;
    for (const QString& l : lignes) {
        if (const auto v = lire(l); v && !(*v)[IdPat].trimmed().isEmpty())
            ++patients[(*v)[NumAdminSejour].trimmed().toCaseFolded()];
    }
    Base::Requete insertion(cx, QStringLiteral("INSERT INTO SEJOUR (IdSejour, NumAdmin, NumAdminSejour) "
                                               "VALUES (?, ?, ?) ON CONFLICT DO NOTHING"));
    for (const QString& l : lignes) {
        const auto v = lire(l);
        if (!v) {
            refuser(c, l, QStringLiteral("Longueur de ligne incorrecte"));
            continue;
        }
        const QString numAdmin = (*v)[NumAdminSejour].trimmed();
        if (patients.value(numAdmin.toCaseFolded()) > 1) {
            refuser(c, l, QStringLiteral("Numéro administratif de séjour de plusieurs patients"));
            continue;
        }
        const QString numero = numeroSejour((*v)[IdSejour]);
        if (numero.isEmpty()) {
            refuser(c, l, QStringLiteral("Numéro de séjour incorrect"));
            continue;
        }
        insertion.executer({numero, (*v)[IdPat].trimmed().leftJustified(20, QLatin1Char(' ')),
                            numAdmin.rightJustified(20, QLatin1Char(' '))});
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
        Base::Transaction t(cx);
        if (sorte == Sorte::Patients)
            chargerPatients(cx, lignes, c);
        else
            chargerSejours(cx, lignes, c);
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
