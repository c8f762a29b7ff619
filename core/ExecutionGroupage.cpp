/*
 * Groups either one summary line or a whole RHS file. It runs the grouping program of the year's
 * folder, reads the run's counters from Quorl.ini, and judges success by a looser rule for a line
 * than for a file. File mode groups an ungrouped ".ngp" copy made beside the file. Line mode
 * groups "$rhs.txt" in the work folder, written from the line or copied from an ungrouped copy of
 * the file. After the run, the error listing opens on failure or on non-blocking errors. In line
 * mode without a file, the first result line is read and shown with its catalogue labels.
 */
#include "ExecutionGroupage.h"

#include "Ansi.h"
#include "BasesOuvertes.h"
#include "Class3.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichierRemplace.h"
#include "Fichiers.h"
#include "FichiersTravail.h"
#include "FormatsRHS.h"
#include "Ini.h"
#include "TextesErreurs.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

using Groupage::Interlocuteur;

void montrerErreur(const Erreur& e, Interlocuteur& interlocuteur)
{
    interlocuteur.message(TextesErreurs::message(e), QStringLiteral("Groupage"), Interlocuteur::Icone::Exclamation);
}

// All counters start at zero, so a Quorl.ini without NbLus leaves nbLus at 0, which fails under
// both success rules.
struct Compteurs
{
    qint32 nbErrBloq = 0;
    qint32 nbErrNonBloq = 0;
    qint32 nbErrForm = 0;
    qint32 nbLus = 0;
};

// Runs the program and reads its counters; nothing for a run that did not reach its end, which counts as a
// failure whatever Quorl.ini holds.
std::optional<Compteurs> grouper(const QString& entree, const QString& dossier, Interlocuteur& interlocuteur)
{
    if (!Groupage::LancerGroupeur(entree, dossier, interlocuteur))
        return std::nullopt;
    Compteurs c;
    Module6::LireCompteursGroupage(dossier + QStringLiteral("/Quorl.ini"), c.nbErrBloq, c.nbErrNonBloq, c.nbErrForm,
                                   c.nbLus);
    return c;
}

} // namespace

namespace Module6 {

void LireCompteursGroupage(const QString& quorl, qint32& nbErrBloq, qint32& nbErrNonBloq, qint32& nbErrForm,
                           qint32& nbLus)
{
    // A missing key or a value such as "abc" fails toInt, and the output keeps what the caller
    // passed.
    const auto lire = [&](const char* cle, qint32& sortie) {
        bool ok = false;
        const int v = LireIni(quorl, QStringLiteral("Résultats"), QLatin1String(cle)).toInt(&ok);
        if (ok)
            sortie = v;
    };
    lire("NbErrBloq", nbErrBloq);
    lire("NbErrNonBloq", nbErrNonBloq);
    lire("NbErrForm", nbErrForm);
    lire("NbLus", nbLus);
}

bool GroupageReussi(qint32 nbErrBloq, qint32 nbErrForm, qint32 nbLus)
{
    // The difference is zero only when the two counts are equal, whatever nbErrNonBloq holds.
    // Widening to 64 bits keeps it from overflowing at the 32-bit extremes. Example: 3 blocking, 3
    // format and 5 read gives true.
    return static_cast<qint64>(nbErrBloq) - nbErrForm == 0 && nbLus >= 1;
}

bool GroupageFichierReussi(qint32 nbErrBloq, qint32 nbErrForm, qint32 nbLus)
{
    // The file rule is stricter: 3 blocking, 3 format and 5 read gives false here.
    return nbErrBloq == 0 && nbErrForm == 0 && nbLus >= 1;
}

QString FichierNonGroupe(QString& fichier, int mode)
{
    QString sortie;
    if (mode == 1)
        sortie = fichier + QStringLiteral(".ngp");
    else if (mode == 2)
        sortie = FichiersTravail::dossierTemp() + QStringLiteral("/$Rhs_NGrp.txt");
    else
        sortie = FichiersTravail::dossierTemp() + QStringLiteral("/$Rhs_NGrp");

    const QString entree = Environnement::trouverFichier(fichier);
    BasesOuvertes::verifier(entree);
    QFile in(entree);
    if (!QFileInfo(entree).isFile() || !in.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Le fichier ne peut pas être lu : %1").arg(fichier));
    // Line by line and byte for byte (one byte, one character): a file of any size takes the memory of a piece of
    // it; a line ends at LF. The grouped markers stand within the first 24 characters.
    FichierRemplace out(sortie);
    constexpr qsizetype kTete = 24;
    // The reader gets a chunk size of 1 << 20 bytes and splits lines at LF.
    Ansi::LecteurLignes lecteur(in, qsizetype(1) << 20, Ansi::LecteurLignes::Fins::LF);
    QByteArrayView l;
    // A read failure is rethrown with the input file's name.
    const auto suivante = [&] {
        try {
            return lecteur.suivante(l);
        } catch (const Erreur&) {
            throw Erreur(QStringLiteral("Le fichier ne peut pas être lu : %1").arg(fichier));
        }
    };
    QString tete;
    bool ecrit = true;
    // The loop stops at the first failed write, and the check after it then throws.
    while (ecrit && suivante()) {
        Ansi::decoder(l.first(std::min(l.size(), kTete)), tete);
        // Only the first characters are decoded to test for the grouped markers. A grouped line
        // loses its header length, while any other line is copied whole.
        const qsizetype debut =
            FormatsRHS::estGroupee(tete, FormatsRHS::Paires::Toutes) ? FormatsRHS::kLongueurEntete : 0;
        // Each line is followed by CR LF.
        ecrit = out.ecrire(l.sliced(debut)) && out.ecrire("\r\n");
    }
    // Throws when a write failed or the copy could not be validated, with the writer's cause.
    if (!ecrit || !out.valider())
        throw Erreur(QStringLiteral("Le fichier ne peut pas être écrit : %1 (%2).").arg(sortie, out.cause()));
    // The argument now names the copy, so later names such as ".err" and ".grp" derive from it.
    fichier = sortie;
    return sortie;
}

bool EcrireLigneFichier(const QString& ligne, const QString& fichier, Interlocuteur& interlocuteur)
{
    // An empty result means some character cannot be encoded. The file is then left untouched and
    // the first such character is named.
    const auto octets = Ansi::encoderLignes({ligne});
    QString cause;
    if (!octets) {
        cause = QStringLiteral("Le caractère « %1 » ne peut pas être écrit dans le fichier.")
                    .arg(Ansi::premierNonRepresentable(ligne));
    } else {
        FichierRemplace f(fichier);
        if (f.ecrire(*octets) && f.valider())
            return true;
        cause = QStringLiteral("Écriture impossible : %1.").arg(f.cause());
    }
    interlocuteur.message(cause + QStringLiteral("\r\n") + fichier, QStringLiteral("Information"),
                          Interlocuteur::Icone::Information);
    return false;
}

void LireResultatGroupage(const QString& fichierGroupe, QString& cmc, QString& ghj, QString& codeRet)
{
    const auto lignes = Ansi::lireLignes(Environnement::trouverFichier(fichierGroupe));
    // Example: the first line "AB12345CD" gives cmc "12", ghj "345" and codeRet "CD". Nine
    // characters is the least that holds all three.
    if (!lignes || lignes->isEmpty() || lignes->front().size() < 9)
        throw Erreur(QStringLiteral("Le résultat du groupage est absent ou incomplet : %1").arg(fichierGroupe));
    const QString& tete = lignes->front();
    cmc = tete.mid(2, 2);
    ghj = tete.mid(4, 3);
    codeRet = tete.mid(7, 2);
}

QString TexteResultatGroupage(const QString& cmc, const QString& ghj, const QString& codeRet)
{
    // A fresh catalogue connection is opened for each message. If opening fails, the user is told
    // and the labels stay empty.
    Class3 catalogue;
    catalogue.OuvrirConn();
    const QString fin = QStringLiteral("\r\n");
    return QStringLiteral("CMC : ") + cmc + QStringLiteral(" - ") + catalogue.FindLib(cmc, QStringLiteral("CMC")) +
           fin + fin + QStringLiteral("GHJ : ") + ghj + QStringLiteral(" - ") +
           catalogue.FindLib(ghj, QStringLiteral("GHJ")) + fin + fin + QStringLiteral("CODE RETOUR : ") + codeRet +
           QStringLiteral(" - ") + catalogue.FindLib(codeRet, QStringLiteral("E")) + fin;
}

void AfficherResultatGroupage(const QString& cmc, const QString& ghj, const QString& codeRet,
                              Interlocuteur& interlocuteur)
{
    interlocuteur.message(TexteResultatGroupage(cmc, ghj, codeRet), QStringLiteral("Résultat de groupage"),
                          Interlocuteur::Icone::Information);
}

int ExecuterGroupage(const QString& annee, const QString& ligne, QString& fichierResultat, Interlocuteur& interlocuteur,
                     QString& fichier, int silencieux, int mode, QString& cmc, QString& ghj, QString& codeRet)
{
    const QString dossier = FichiersTravail::dossierFonction(annee);

    if (mode == 1) {
        // This rewrites fichier to the ".ngp" copy, which is what gets grouped.
        FichierNonGroupe(fichier, 1);
        const auto c = grouper(fichier, dossier, interlocuteur);
        // A file is grouped cleanly only when no line was refused: the line rule lets format errors through
        // when they are all the blocking ones, and a program that counts them apart would then hide a
        // blocking line behind a format error.
        const bool reussi = c && GroupageFichierReussi(c->nbErrBloq, c->nbErrForm, c->nbLus);
        // A run that did not finish leaves c empty. reussi is then false, and the "||" stops
        // before c is read.
        if (!reussi || c->nbErrNonBloq > 0)
            FichiersTravail::ouvrirListing(Groupage::remplacerExtension(fichier, QStringLiteral(".err")),
                                           interlocuteur);
        fichierResultat = Groupage::remplacerExtension(fichier, QStringLiteral(".grp"));
        return reussi ? 0 : 1;
    }

    const QString temp = FichiersTravail::dossierTemp();
    const QString entree = temp + QStringLiteral("/$rhs.txt");
    // Taken before FichierNonGroupe can rewrite fichier.
    const bool sansFichier = fichier.isEmpty();
    if (!ligne.isEmpty()) {
        // Nothing is grouped when the line cannot be written, so that an earlier input is never taken for it.
        if (!EcrireLigneFichier(ligne, entree, interlocuteur))
            return 1;
    } else {
        // The copy is made in the "$Rhs_NGrp" form and then copied to the program's input.
        CopierFichier(FichierNonGroupe(fichier, 0), entree);
    }
    const auto c = grouper(entree, dossier, interlocuteur);
    const bool reussi = c && GroupageReussi(c->nbErrBloq, c->nbErrForm, c->nbLus);
    interlocuteur.traiterEvenements();
    if (!reussi || c->nbErrNonBloq > 0)
        FichiersTravail::ouvrirListing(temp + QStringLiteral("/$rhs.err"), interlocuteur);
    fichierResultat = temp + QStringLiteral("/$rhs.grp");
    if (reussi && sansFichier) {
        // Read into locals, so cmc, ghj and codeRet keep their values when the reading throws.
        QString lu[3];
        try {
            LireResultatGroupage(fichierResultat, lu[0], lu[1], lu[2]);
        } catch (const Erreur& e) {
            montrerErreur(e, interlocuteur);
            return 1;
        }
        cmc = lu[0];
        ghj = lu[1];
        codeRet = lu[2];
        // The result is shown only when silencieux is exactly 0.
        if (silencieux == 0)
            AfficherResultatGroupage(cmc, ghj, codeRet, interlocuteur);
    }
    return reussi ? 0 : 1;
}

} // namespace Module6
