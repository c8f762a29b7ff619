#include "JournalLot.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace JournalLot {

namespace {

constexpr char kEntete[] = "Vantor lot 3";
// The earlier forms' heads: their files known by inode, size and time, or by nothing.
constexpr const char* kEntetesAnciennes[] = {"Vantor lot 1", "Vantor lot 2"};
constexpr char kAucun[] = "-";
constexpr char kSuffixeAncien[] = ".anc";

QByteArray nomSeul(const QByteArray& chemin)
{
    return chemin.mid(chemin.lastIndexOf('/') + 1);
}

// An absolute path with nothing to resolve (no "." or ".." part, no doubled or trailing separator), whose bytes are
// those the program's own text of it gives: the program never writes another. A zero byte would end the path the
// system is given before the bytes judged here end.
bool cheminPropre(const QByteArray& chemin)
{
    const QString texte = QFile::decodeName(chemin);
    return chemin.startsWith('/') && chemin.size() > 1 && !chemin.contains('\0') && QDir::cleanPath(texte) == texte &&
           QFile::encodeName(texte) == chemin;
}

// A name beside the target, of the target's own work names, with that suffix after them.
bool aCote(const QByteArray& chemin, const QByteArray& cible, QByteArrayView suffixe)
{
    if (!cheminPropre(chemin) || OperationsDisque::dossierDe(chemin) != OperationsDisque::dossierDe(cible) ||
        !chemin.endsWith(suffixe))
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
        // Each file of the set known again by what the run saw of it.
        const bool valide = !p.cible.isEmpty() && !p.ancien.isEmpty() &&
                            (p.retrait ? p.travail.isEmpty() && !p.nouvelle : !p.travail.isEmpty() && p.nouvelle) &&
                            p.existait == p.ancienne.has_value() && (champs[5] == kAucun) != p.ancienne.has_value() &&
                            (champs[6] == kAucun) != p.nouvelle.has_value();
        if (!valide)
            return std::nullopt;
        pas.push_back(std::move(p));
    }
    return pas;
}

bool ancienneVersion(const QByteArray& octets)
{
    const QByteArray tete = octets.left(octets.indexOf('\n'));
    return std::any_of(std::begin(kEntetesAnciennes), std::end(kEntetesAnciennes),
                       [&tete](const char* e) { return tete == e; });
}

QString refus(const std::vector<Pas>& pas)
{
    const QString autreChemin = QStringLiteral("%1, un chemin que le logiciel n'écrit pas");
    QList<QByteArray> vues;
    for (const Pas& p : pas) {
        // A journal never moves a file elsewhere: a second or work name beside its own target.
        if (!cheminPropre(p.cible))
            return autreChemin.arg(nomNatif(p.cible));
        if (!aCote(p.ancien, p.cible, kSuffixeAncien))
            return autreChemin.arg(nomNatif(p.ancien));
        if (!p.travail.isEmpty() && !aCote(p.travail, p.cible, {}))
            return autreChemin.arg(nomNatif(p.travail));
        if (vues.contains(p.cible))
            return QStringLiteral("deux fois le fichier %1").arg(nomNatif(p.cible));
        vues << p.cible;
    }
    return {};
}

namespace {

// Each line that gives a target, as its fields.
std::vector<QList<QByteArray>> lignesLisibles(const QByteArray& octets)
{
    std::vector<QList<QByteArray>> lignes;
    for (const QByteArray& ligne : octets.split('\n')) {
        QList<QByteArray> champs = ligne.split(' ');
        if (champs.size() < 3 || (champs[0] != "F" && champs[0] != "R"))
            continue;
        for (QByteArray& c : champs)
            c = QByteArray::fromPercentEncoding(c);
        if (champs[2].startsWith('/'))
            lignes.push_back(std::move(champs));
    }
    return lignes;
}

} // namespace

QList<QByteArray> ciblesLisibles(const QByteArray& octets)
{
    QList<QByteArray> cibles;
    for (const QList<QByteArray>& champs : lignesLisibles(octets))
        cibles << champs[2];
    return cibles;
}

QList<QByteArray> nomsLisiblesACote(const QByteArray& octets)
{
    QList<QByteArray> noms;
    for (const QList<QByteArray>& champs : lignesLisibles(octets)) {
        for (qsizetype i = 3; i < std::min<qsizetype>(champs.size(), 5); ++i) {
            if (aCote(champs[i], champs[2], kSuffixeAncien) || aCote(champs[i], champs[2], {}))
                noms << champs[i];
        }
    }
    return noms;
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
