#include "RegroupementRHS.h"

#include "Ansi.h"
#include "Environnement.h"
#include "Erreur.h"
#include "ExecutionGroupage.h"
#include "FichierRemplace.h"
#include "Fichiers.h"
#include "FichiersTravail.h"
#include "FormatsRHS.h"
#include "Reglages.h"
#include "Version.h"

#include <QDir>
#include <QFile>

#include <array>
#include <memory>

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
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu : %2").arg(f.fileName(), f.errorString()));
    QList<QByteArray> lignes = f.readAll().split('\n');
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    for (QByteArray& l : lignes)
        couperFin(l);
    return lignes;
}

const QByteArray kFinLigne = QByteArrayLiteral("\r\n");

} // namespace

int RegroupementRHS::TypeFichierRHS(const QString& fichier)
{
    QFile f(Environnement::trouverFichier(fichier));
    if (!f.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu : %2").arg(fichier, f.errorString()));
    QByteArray premiere = f.readLine();
    if (premiere.isEmpty())
        throw Erreur(QStringLiteral("Le fichier %1 est vide.").arg(fichier));
    couperFin(premiere);
    return FormatsRHS::estGroupee(Ansi::decoder(premiere), FormatsRHS::Paires::Assorties) ? kGroupe : kNonGroupe;
}

void RegroupementRHS::Import_Merge(QString& sFicIn, int iPosition, const QString& dossierJournal)
{
    if (iPosition == kGroupe)
        Module6::FichierNonGroupe(sFicIn, 2);
    const QString temp = FichiersTravail::dossierTemp();

    // One pass over the file: each line goes unchanged to the group of the year of its week.
    QFile entree(Environnement::trouverFichier(sFicIn));
    if (!entree.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu : %2").arg(sFicIn, entree.errorString()));
    std::array<QString, kGroupes> groupes;
    std::array<std::unique_ptr<FichierRemplace>, kGroupes> sorties;
    for (int g = 0; g < kGroupes; ++g) {
        groupes[g] = fichierGroupe(temp, g);
        sorties[g] = std::make_unique<FichierRemplace>(groupes[g]);
    }
    constexpr int kDebutAnnee = 76;
    constexpr int kLongueurMinimale = 80;
    qint64 numero = 0;
    while (!entree.atEnd()) {
        QByteArray ligne = entree.readLine();
        ++numero;
        couperFin(ligne);
        if (ligne.size() < kLongueurMinimale)
            throw Erreur(QStringLiteral("La ligne %1 du fichier %2 compte %3 caractères ; il en faut au moins %4.")
                             .arg(numero)
                             .arg(sFicIn)
                             .arg(ligne.size())
                             .arg(kLongueurMinimale));
        int annee = 0;
        for (int i = kDebutAnnee; i < kDebutAnnee + 4; ++i) {
            const char c = ligne[i];
            if (c < '0' || c > '9')
                throw Erreur(QStringLiteral("La ligne %1 du fichier %2 ne porte pas d'année en positions 77 à 80 : "
                                            "« %3 ».")
                                 .arg(numero)
                                 .arg(sFicIn, Ansi::decoder(ligne.mid(kDebutAnnee, 4))));
            annee = annee * 10 + (c - '0');
        }
        FichierRemplace& sortie = *sorties[groupeDeAnnee(annee)];
        if (!sortie.ecrire(ligne) || !sortie.ecrire(kFinLigne))
            echecEcriture(sortie.cible(), sortie.cause());
    }
    if (entree.error() != QFileDevice::NoError)
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu : %2").arg(sFicIn, entree.errorString()));
    for (auto& sortie : sorties)
        if (!sortie->valider())
            echecEcriture(sortie->cible(), sortie->cause());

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
    for (int g = 0; g < kGroupes; ++g) {
        for (const QByteArray& l : lignesDe(Groupage::remplacerExtension(groupes[g], QStringLiteral(".grp"))))
            groupees += l + kFinLigne;
        const QString tete =
            QStringLiteral(">> Fichier Erreur pour : ") + groupes[g].chopped(4) + QStringLiteral(".txt <<");
        const std::optional<QByteArray> octets = Ansi::encoder(tete);
        if (!octets)
            echecEcriture(journal, QStringLiteral("son chemin ne peut pas y être écrit."));
        listings += *octets + kFinLigne + kFinLigne;
        for (const QByteArray& l : lignesDe(Groupage::remplacerExtension(groupes[g], QStringLiteral(".err"))))
            listings += l + kFinLigne;
        listings += kFinLigne;
    }
    QString erreur;
    if (!FichierRemplace::remplacer(joint, groupees, &erreur) ||
        !FichierRemplace::remplacer(journal, listings, &erreur))
        throw Erreur(erreur);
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

        QString fichier;
        if (reponse == Reponse::Oui) {
            QString entree = chemin;
            Import_Merge(entree, type, sDir);
            fichier = fichierTravail(temp, QStringLiteral("$rhs.grp"));
        } else {
            fichier = fichierTravail(temp, QStringLiteral("$Rhs.grp"));
            Module6::CopierFichier(chemin, fichier);
        }
        QString cause;
        const qint16 resultat = porte(fichier, cause);
        if (resultat == 0)
            dire(QStringLiteral("Importation terminée."));
        else
            dire(cause.isEmpty() ? annulee : annulee + QStringLiteral("\r\n\r\n") + cause);
        FichiersTravail::ouvrirListing(
            Environnement::trouverFichier(Groupage::remplacerExtension(fichier, QStringLiteral(".err"))),
            m_interlocuteur, kInformation);
    } catch (const Erreur& e) {
        dire(e.description().isEmpty() ? annulee : annulee + QStringLiteral("\r\n\r\n") + e.description());
    }
}
