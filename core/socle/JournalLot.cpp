#include "JournalLot.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace JournalLot {

namespace {

constexpr char kEntete[] = "Vantor lot 2";
constexpr char kAucun[] = "-";
constexpr char kSuffixeAncien[] = ".anc";

QByteArray nomSeul(const QByteArray& chemin)
{
    return chemin.mid(chemin.lastIndexOf('/') + 1);
}

// An absolute path with nothing to resolve: no "." or ".." part, no doubled or trailing separator.
bool cheminPropre(const QByteArray& chemin)
{
    const QString texte = QFile::decodeName(chemin);
    return chemin.startsWith('/') && chemin.size() > 1 && QDir::cleanPath(texte) == texte;
}

// A name beside the target, of the target's own work names, with that suffix after them.
bool aCote(const QByteArray& chemin, const QByteArray& cible, QByteArrayView suffixe)
{
    if (OperationsDisque::dossierDe(chemin) != OperationsDisque::dossierDe(cible) || !chemin.endsWith(suffixe))
        return false;
    const QByteArray nom = nomSeul(chemin);
    return OperationsDisque::estNomTravail(QFile::decodeName(nom.chopped(suffixe.size())),
                                           QFile::decodeName(nomSeul(cible)));
}

QByteArray champ(const std::optional<OperationsDisque::Identite>& i)
{
    return i ? i->texte() : QByteArray(kAucun);
}

QByteArray champ(const QByteArray& chemin)
{
    return chemin.isEmpty() ? QByteArray(kAucun) : chemin.toPercentEncoding();
}

} // namespace

QByteArray nomAncien(const QByteArray& cible)
{
    return OperationsDisque::nomTravail(OperationsDisque::dossierDe(cible), cible) + kSuffixeAncien;
}

QByteArray ecrire(const std::vector<Pas>& pas)
{
    QByteArray j = QByteArray(kEntete) + '\n';
    for (const Pas& p : pas)
        j += QByteArray(p.retrait ? "R " : "F ") + (p.existait ? "1 " : "0 ") + champ(p.cible) + ' ' + champ(p.ancien) +
             ' ' + champ(p.travail) + ' ' + champ(p.ancienne) + ' ' + champ(p.nouvelle) + '\n';
    return j;
}

std::optional<std::vector<Pas>> lire(const QByteArray& octets)
{
    const QList<QByteArray> lignes = octets.split('\n');
    if (lignes.size() < 2 || lignes.front() != kEntete || !lignes.back().isEmpty())
        return std::nullopt;
    std::vector<Pas> pas;
    for (qsizetype i = 1; i + 1 < lignes.size(); ++i) {
        const QList<QByteArray> champs = lignes[i].split(' ');
        if (champs.size() != 7 || (champs[0] != "F" && champs[0] != "R") || (champs[1] != "0" && champs[1] != "1"))
            return std::nullopt;
        Pas p;
        p.retrait = champs[0] == "R";
        p.existait = champs[1] == "1";
        p.cible = QByteArray::fromPercentEncoding(champs[2]);
        p.ancien = QByteArray::fromPercentEncoding(champs[3]);
        if (champs[4] != kAucun)
            p.travail = QByteArray::fromPercentEncoding(champs[4]);
        if (champs[5] != kAucun)
            p.ancienne = OperationsDisque::Identite::lire(champs[5]);
        if (champs[6] != kAucun)
            p.nouvelle = OperationsDisque::Identite::lire(champs[6]);
        // A journal never moves a file elsewhere: a second or work name beside its own target, and each file of the
        // set known again by what the run saw of it.
        const bool valide = cheminPropre(p.cible) && aCote(p.ancien, p.cible, kSuffixeAncien) &&
                            (p.retrait ? p.travail.isEmpty() && !p.nouvelle
                                       : aCote(p.travail, p.cible, {}) && p.nouvelle.has_value()) &&
                            p.existait == p.ancienne.has_value() && (champs[5] == kAucun) != p.ancienne.has_value() &&
                            (champs[6] == kAucun) != p.nouvelle.has_value();
        if (!valide)
            return std::nullopt;
        pas.push_back(std::move(p));
    }
    return pas;
}

QList<QByteArray> ciblesLisibles(const QByteArray& octets)
{
    QList<QByteArray> cibles;
    for (const QByteArray& ligne : octets.split('\n')) {
        const QList<QByteArray> champs = ligne.split(' ');
        if (champs.size() < 3 || (champs[0] != "F" && champs[0] != "R"))
            continue;
        const QByteArray cible = QByteArray::fromPercentEncoding(champs[2]);
        if (cible.startsWith('/'))
            cibles << cible;
    }
    return cibles;
}

QString nomNatif(const QByteArray& chemin)
{
    return QDir::toNativeSeparators(QFile::decodeName(chemin));
}

QString listeNoms(const QList<QByteArray>& chemins)
{
    QStringList noms;
    for (const QByteArray& c : chemins)
        noms << nomNatif(c);
    if (noms.size() < 2)
        return noms.join(QString());
    const QString dernier = noms.takeLast();
    return noms.join(QStringLiteral(", ")) + QStringLiteral(" et ") + dernier;
}

} // namespace JournalLot
