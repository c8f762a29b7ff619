#include "RegroupementRHS.h"

#include "Ansi.h"
#include "BasesOuvertes.h"
#include "Environnement.h"
#include "Erreur.h"
#include "ExecutionGroupage.h"
#include "FichierRemplace.h"
#include "Fichiers.h"
#include "FichiersTravail.h"
#include "FormatsRHS.h"
#include "Reglages.h"
#include "TextesErreurs.h"
#include "Version.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

const QString kInformation = QStringLiteral("Information");

// The year groups, in the order of the joined file: a year of each, which gives its grouping function.
constexpr int kGroupes = 4;
constexpr int kAnneeDuGroupe[kGroupes] = {2001, 2002, 2003, 2007};

int groupeDeAnnee(int annee)
{
    if (annee < 2002)
        return 0;
    if (annee == 2002)
        return 1;
    return annee < 2007 ? 2 : 3;
}

// A work file of the folder: an existing one whatever the case of its name, else the name as spelled.
QString fichierTravail(const QString& dossier, const QString& nom)
{
    return Environnement::trouverFichier(QDir(dossier).filePath(nom));
}

QString fichierGroupe(const QString& temp, int groupe)
{
    return fichierTravail(temp, QStringLiteral("$M0%1.txt").arg(groupe + 1));
}

[[noreturn]] void echecEcriture(const QString& chemin, const QString& cause)
{
    throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être écrit : %2").arg(chemin, cause));
}

// A work file put in place whole; its cause told in French otherwise.
void ecrireTravail(const QString& chemin, QByteArrayView octets)
{
    QString erreur;
    if (!FichierRemplace::remplacer(chemin, octets, &erreur))
        throw Erreur(erreur);
}

// The line without its end (CR LF or LF).
void couperFin(QByteArray& ligne)
{
    if (ligne.endsWith('\n'))
        ligne.chop(1);
    if (ligne.endsWith('\r'))
        ligne.chop(1);
}

// The lines of a grouping output; a file the program did not leave counts as empty.
QList<QByteArray> lignesDe(const QString& chemin)
{
    QFile f(Environnement::trouverFichier(chemin));
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu :\r\n%2")
                         .arg(f.fileName(), TextesErreurs::descriptionFichier(f)));
    QList<QByteArray> lignes = f.readAll().split('\n');
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    for (QByteArray& l : lignes)
        couperFin(l);
    return lignes;
}

const QByteArray kFinLigne = QByteArrayLiteral("\r\n");
const QByteArray kMarqueUtf8 = QByteArrayLiteral("\xEF\xBB\xBF");

// A file that another program wrote in UTF-8 would have each accented letter take two places and shift its fields.
void refuserUtf8(const QByteArray& debut, const QString& fichier)
{
    if (debut.startsWith(kMarqueUtf8))
        throw Erreur(QStringLiteral("%1 : fichier en UTF-8 : le logiciel attend des fichiers Windows-1252.")
                         .arg(QDir::toNativeSeparators(fichier)));
}

bool vide(QByteArrayView ligne)
{
    return ligne.trimmed().isEmpty();
}

// Whether one line of the file at least carries the grouping head, read until the first one.
bool porteLignesGroupees(const QString& fichier)
{
    BasesOuvertes::verifier(Environnement::trouverFichier(fichier));
    QFile f(Environnement::trouverFichier(fichier));
    if (!f.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu :\r\n%2")
                         .arg(fichier, TextesErreurs::descriptionFichier(f)));
    Ansi::LecteurLignes lecteur(f);
    QByteArrayView ligne;
    while (lecteur.suivante(ligne))
        if (FormatsRHS::estGroupee(Ansi::decoder(ligne.first(std::min<qsizetype>(24, ligne.size())).toByteArray()),
                                   FormatsRHS::Paires::Toutes))
            return true;
    return false;
}

// A line of the file on its way to its year's group.
struct Entree
{
    qint64 numero;        // in the user's file, from 1
    QByteArrayView texte; // the plain line, its grouping head removed
};

} // namespace

int RegroupementRHS::TypeFichierRHS(const QString& fichier)
{
    BasesOuvertes::verifier(Environnement::trouverFichier(fichier));
    QFile f(Environnement::trouverFichier(fichier));
    if (!f.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu :\r\n%2")
                         .arg(fichier, TextesErreurs::descriptionFichier(f)));
    QByteArray premiere = f.readLine();
    if (premiere.isEmpty())
        throw Erreur(QStringLiteral("Le fichier %1 est vide.").arg(fichier));
    refuserUtf8(premiere, fichier);
    // The first line ends at a CR alone as well.
    const qsizetype cr = premiere.indexOf('\r');
    if (cr >= 0)
        premiere.truncate(cr);
    couperFin(premiere);
    return FormatsRHS::estGroupee(Ansi::decoder(premiere), FormatsRHS::Paires::Assorties) ? kGroupe : kNonGroupe;
}

void RegroupementRHS::Import_Merge(QString& sFicIn, int iPosition, const QString& dossierJournal,
                                   OrigineLignes* origine)
{
    const QString utilisateur = sFicIn;
    const QString temp = FichiersTravail::dossierTemp();
    const std::optional<QByteArray> octets = Ansi::lireOctets(Environnement::trouverFichier(sFicIn));
    if (!octets)
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(utilisateur));
    refuserUtf8(*octets, utilisateur);
    std::vector<QByteArrayView> lignes = Ansi::decouperOctetsToutesFins(*octets);
    while (!lignes.empty() && vide(lignes.back()))
        lignes.pop_back();

    // A grouped file loses the head of each line that carries one; the plain copy is kept as a work file.
    std::vector<QByteArrayView> plates = lignes;
    std::vector<bool> tetes(lignes.size(), false);
    if (iPosition == kGroupe) {
        QByteArray copie;
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            tetes[i] = FormatsRHS::estGroupee(
                Ansi::decoder(lignes[i].first(std::min<qsizetype>(24, lignes[i].size())).toByteArray()),
                FormatsRHS::Paires::Toutes);
            if (tetes[i])
                plates[i] = lignes[i].sliced(FormatsRHS::kLongueurEntete);
            copie += plates[i];
            copie += kFinLigne;
        }
        const QString nonGroupe = fichierTravail(temp, QStringLiteral("$Rhs_NGrp.txt"));
        ecrireTravail(nonGroupe, copie);
        sFicIn = nonGroupe;
    }

    // Each line goes unchanged to the group of the year of its week; messages name the user's line as it stands.
    constexpr int kDebutAnnee = 76;
    constexpr int kLongueurMinimale = 80;
    std::array<QString, kGroupes> groupes;
    std::array<QByteArray, kGroupes> contenus;
    std::array<std::vector<Entree>, kGroupes> entrees;
    for (std::size_t i = 0; i < plates.size(); ++i) {
        const QByteArrayView ligne = plates[i];
        const qint64 numero = static_cast<qint64>(i) + 1;
        const int tete = tetes[i] ? FormatsRHS::kLongueurEntete : 0;
        if (ligne.size() < kLongueurMinimale)
            throw Erreur(QStringLiteral("La ligne %1 du fichier %2 compte %3 caractères ; il en faut au moins %4.")
                             .arg(numero)
                             .arg(utilisateur)
                             .arg(lignes[i].size())
                             .arg(kLongueurMinimale + tete));
        int annee = 0;
        for (int k = kDebutAnnee; k < kDebutAnnee + 4; ++k) {
            const char c = ligne[k];
            if (c < '0' || c > '9')
                throw Erreur(QStringLiteral("La ligne %1 du fichier %2 ne porte pas d'année en positions %3 à %4 : "
                                            "« %5 ».")
                                 .arg(numero)
                                 .arg(utilisateur)
                                 .arg(tete + kDebutAnnee + 1)
                                 .arg(tete + kDebutAnnee + 4)
                                 .arg(Ansi::decoder(ligne.sliced(kDebutAnnee, 4).toByteArray())));
            annee = annee * 10 + (c - '0');
        }
        const int g = groupeDeAnnee(annee);
        contenus[g] += ligne;
        contenus[g] += kFinLigne;
        entrees[g].push_back({numero, ligne});
    }
    for (int g = 0; g < kGroupes; ++g) {
        groupes[g] = fichierGroupe(temp, g);
        ecrireTravail(groupes[g], contenus[g]);
    }

    // Every group is grouped, empty ones included, so that each leaves its own outputs and none of an earlier
    // import remains.
    for (int g = 0; g < kGroupes; ++g)
        if (!Groupage::LancerGroupeur(
                groupes[g], Reglages::dossierGroupage(Reglages::fonctionGroupage(kAnneeDuGroupe[g])), m_interlocuteur))
            throw Erreur(QString());

    const QString journal =
        fichierTravail(dossierJournal.isEmpty() ? temp : dossierJournal, QStringLiteral("$log_import.txt"));
    const QString joint = fichierTravail(temp, QStringLiteral("$rhs.grp"));
    for (const QString& ancien : {journal, joint})
        if (QFile::exists(ancien) && !QFile::remove(ancien))
            throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être supprimé.").arg(ancien));

    QByteArray groupees;
    QByteArray listings;
    OrigineLignes suivi;
    suivi.fichier = utilisateur;
    const QString ecartee =
        QStringLiteral("écartée par la fonction groupage : voir « %1 ».").arg(QDir::toNativeSeparators(journal));
    const auto ecarter = [&](const Entree& e) {
        const QString plate = Ansi::decoder(e.texte.toByteArray());
        suivi.refusees.push_back({e.numero, plate.mid(12, 7).trimmed(), plate.mid(74, 6), ecartee});
    };
    for (int g = 0; g < kGroupes; ++g) {
        // A grouped line is its head followed by the plain line it came from: the lines of the group are found
        // again in order, and those the program did not give back were kept back.
        std::size_t k = 0;
        const std::vector<Entree>& e = entrees[g];
        for (const QByteArray& l : lignesDe(Groupage::remplacerExtension(groupes[g], QStringLiteral(".grp")))) {
            groupees += l + kFinLigne;
            const QByteArrayView reste = QByteArrayView(l).sliced(std::min<qsizetype>(l.size(), 12));
            std::size_t j = k;
            while (j < e.size() && e[j].texte != reste)
                ++j;
            if (j == e.size()) {
                suivi.numeros.push_back(0);
                continue;
            }
            for (; k < j; ++k)
                ecarter(e[k]);
            suivi.numeros.push_back(e[j].numero);
            k = j + 1;
        }
        for (; k < e.size(); ++k)
            ecarter(e[k]);
        const QString tete =
            QStringLiteral(">> Fichier Erreur pour : ") + groupes[g].chopped(4) + QStringLiteral(".txt <<");
        const std::optional<QByteArray> octetsTete = Ansi::encoder(tete);
        if (!octetsTete)
            echecEcriture(journal, QStringLiteral("son chemin ne peut pas y être écrit."));
        listings += *octetsTete + kFinLigne + kFinLigne;
        for (const QByteArray& l : lignesDe(Groupage::remplacerExtension(groupes[g], QStringLiteral(".err"))))
            listings += l + kFinLigne;
        listings += kFinLigne;
    }
    ecrireTravail(joint, groupees);
    ecrireTravail(journal, listings);
    if (origine)
        *origine = std::move(suivi);
    m_interlocuteur.ouvrir(journal);
}

void RegroupementRHS::Importer(const QString& sFichier, const QString& sDir, const Porte& porte)
{
    const auto dire = [&](const QString& texte) {
        m_interlocuteur.message(texte, kInformation, Groupage::Interlocuteur::Icone::Information);
    };
    const QString annulee = QStringLiteral("Importation annulée.");
    try {
        const QString temp = FichiersTravail::dossierTemp();
        if (!Reglages::definirTables(Reglages::dossierGroupage(QString::fromLatin1(Version::kCommentaire))))
            throw Erreur(QStringLiteral("Le dossier de groupage ne peut pas être écrit dans %1.")
                             .arg(Environnement::fichierIni()));
        const QString chemin = QDir(sDir).filePath(sFichier);
        const int type = TypeFichierRHS(chemin);

        using Reponse = Groupage::Interlocuteur::Reponse;
        using Boutons = Groupage::Interlocuteur::Boutons;
        Reponse reponse;
        if (type == kGroupe) {
            const QStringList texte = {QStringLiteral("Re-grouper le fichier ?"),
                                       QString(),
                                       QStringLiteral("[Non], conserver le groupage existant"),
                                       QStringLiteral("ATTENTION, les tâches suivantes seront alors omises:"),
                                       QStringLiteral(" - Contrôle du résultat de 'Groupage',"),
                                       QStringLiteral(" - Contrôl des champs."),
                                       QString(),
                                       QStringLiteral("[Oui], avec la Fonction Groupage actuelle."),
                                       QString(),
                                       QStringLiteral("[Annuler] pour quitter l'importation.")};
            reponse = m_interlocuteur.question(texte.join(QStringLiteral("\r\n")), kInformation,
                                               Groupage::Interlocuteur::Icone::Question, Boutons::OuiNonAnnuler,
                                               Reponse::Oui);
        } else {
            reponse = m_interlocuteur.question(
                QStringLiteral("Grouper le fichier avec la Fonction Groupage actuelle ?"), kInformation,
                Groupage::Interlocuteur::Icone::Question, Boutons::OuiNon, Reponse::Oui);
        }
        if (reponse == Reponse::Annuler)
            return;
        // Kept as they are, lines without the grouping head would all be refused, after a FINESS question about
        // them (the head shifts its place).
        if (reponse == Reponse::Non && type == kNonGroupe && !porteLignesGroupees(chemin)) {
            dire(annulee + QStringLiteral("\r\n\r\nLes lignes de ce fichier ne sont pas des lignes groupées : elles ne "
                                          "peuvent pas être importées sans être groupées. Relancez l'importation et "
                                          "répondez « Oui » pour les grouper."));
            return;
        }

        QString fichier;
        OrigineLignes origine;
        if (reponse == Reponse::Oui) {
            QString entree = chemin;
            Import_Merge(entree, type, sDir, &origine);
            fichier = fichierTravail(temp, QStringLiteral("$rhs.grp"));
        } else {
            // The door's file is a copy: its lines are the user's, numbered alike.
            fichier = fichierTravail(temp, QStringLiteral("$Rhs.grp"));
            Module6::CopierFichier(chemin, fichier);
        }
        origine.fichier = chemin;
        const ResultatImport r = porte(fichier, origine);
        if (r.code != 0)
            dire(r.erreur.isEmpty() ? annulee : annulee + QStringLiteral("\r\n\r\n") + r.erreur);
        else if (r.refusees > 0 || r.ecartees > 0 || r.sejoursChanges > 0)
            dire(
                QStringLiteral("Importation terminée.\r\n\r\n%1 RHS enregistré(s), %2 ligne(s) écartée(s), %3 ligne(s) "
                               "refusée(s)%4 : voir le rapport d'importation.")
                    .arg(r.stockes)
                    .arg(r.ecartees)
                    .arg(r.refusees)
                    .arg(r.sejoursChanges > 0
                             ? QStringLiteral(", %1 séjour(s) changé(s) de type d'activité").arg(r.sejoursChanges)
                             : QString()));
        else
            dire(QStringLiteral("Importation terminée."));
        FichiersTravail::ouvrirListing(
            Environnement::trouverFichier(Groupage::remplacerExtension(fichier, QStringLiteral(".err"))),
            m_interlocuteur, kInformation);
    } catch (const Erreur& e) {
        dire(e.description().isEmpty() ? annulee : annulee + QStringLiteral("\r\n\r\n") + e.description());
    }
}
