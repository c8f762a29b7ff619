#include "ExportRHS.h"

#include "Ansi.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichiersProteges.h"
#include "FichiersTravail.h"
#include "LignesImport.h"
#include "LotFichiers.h"
#include "RequeteDirecte.h"
#include "Semaines.h"
#include "TexteDecimal.h"
#include "TypeEtSemaines.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <optional>
#include <utility>

using namespace FormatsRHS;

namespace {

// Table1's columns, in this order; the last three of the twenty diagnoses, the times and the act count are
// consecutive as in the layouts.
enum Colonne : int {
    cCatalogue,
    cFiness,
    cNVFGrp,
    cNVF,
    cVClassif,
    cIdSejour,
    cTypeActiv,
    cNumAdminSejour,
    cDateN,
    cSexe,
    cCodeGeo,
    cDateEnt,
    cModeEnt,
    cProvenance,
    cDateSor,
    cModeSor,
    cDestination,
    cUm,
    cNumSem,
    cJours,
    cCmc,
    cGhj,
    cCodeRet,
    cDateC,
    cCodeP,
    cCodeM,
    cCodeE,
    cDiag1,
    cZoneReservee = cDiag1 + 20,
    cDependance,
    cFauteuilR,
    cTmp1,
    cNbActes = cTmp1 + 12,
    cActes,
    kNbColonnes
};

const char* const kTemps[] = {"TmpMeca", "TmpSenso", "TmpNeuro",   "TmpCardio", "TmpNutri",  "TmpUro",
                              "TmpRein", "TmpAdap",  "TmpCollect", "TmpBilan",  "TmpPhysio", "TmpBalneo"};

// The select list of Table1, column by column in the order of Colonne. A summary without catalogue is a CdAM
// one, as the line builder reads it: otherwise no choice would give it a format.
QString listeTable1()
{
    QStringList c = {
        "coalesce(R.Catalogue, 0) AS Catalogue",
        "E.Finess AS Finess",
        "'' AS NVFGrp",
        "'' AS NVF",
        "'' AS VClassif",
        "S.IdSejour AS IdSejour",
        "R.TypeActiv AS TypeActiv",
        "S.NumAdminSejour AS NumAdminSejour",
        "P.DateN AS DateN",
        "P.Sexe AS Sexe",
        "P.CodeGeo AS CodeGeo",
        "M.DateEnt AS DateEnt",
        "M.ModeEnt AS ModeEnt",
        "M.Provenance AS Provenance",
        "M.DateSor AS DateSor",
        "M.ModeSor AS ModeSor",
        "M.Destination AS Destination",
        "M.Um AS Um",
        "R.NumSem AS NumSem",
        "R.Jours AS Jours",
        "R.Cmc AS Cmc",
        "R.Ghj AS Ghj",
        "R.CodeRet AS CodeRet",
        "R.DateC AS DateC",
        "R.CodeP AS CodeP",
        "R.CodeM AS CodeM",
        "R.CodeE AS CodeE",
    };
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("R.Diag%1 AS Diag%1").arg(i);
    c << QStringLiteral("R.ZoneReservee AS ZoneReservee") << QStringLiteral("R.Dependance AS Dependance")
      << QStringLiteral("R.FauteuilR AS FauteuilR");
    for (const char* t : kTemps)
        c << QStringLiteral("CAST(R.%1 AS TEXT) AS %1").arg(QLatin1String(t));
    c << QStringLiteral("CAST(R.NbActes AS TEXT) AS NbActes") << QStringLiteral("R.Actes AS Actes");
    Q_ASSERT(c.size() == kNbColonnes);
    return c.join(QStringLiteral(", "));
}

const QString kAnnee = QStringLiteral("CAST(substr(R.NumSem, 3, 4) AS INTEGER)");
const QString kCatalogue = QStringLiteral("coalesce(R.Catalogue, 0)");

QString conditionDuChoix(int iFormat)
{
    switch (iFormat) {
    case ExportRHS::kM01:
        return kAnnee + QStringLiteral(" < 2002 AND ") + kCatalogue + QStringLiteral(" = 0");
    case ExportRHS::kM02:
        return kAnnee + QStringLiteral(" >= 2002 AND ") + kCatalogue + QStringLiteral(" = 0");
    case ExportRHS::kM03:
        return kAnnee + QStringLiteral(" BETWEEN 2002 AND 2006 AND ") + kCatalogue + QStringLiteral(" >= 1");
    case ExportRHS::kTous:
        return QStringLiteral("1");
    case ExportRHS::kM04:
        return kAnnee + QStringLiteral(" >= 2007 AND ") + kCatalogue + QStringLiteral(" >= 1");
    default:
        throw Erreur(QStringLiteral("Choix de format d'exportation inconnu : %1.").arg(iFormat));
    }
}

qint64 semaineAAAASS(const QString& semaine)
{
    bool ok = semaine.size() == 6;
    for (const QChar c : semaine)
        ok = ok && c >= u'0' && c <= u'9';
    if (!ok)
        throw Erreur(QStringLiteral("La semaine « %1 » n'est pas de la forme AAAASS.").arg(semaine));
    return semaine.toLongLong();
}

// A stored value as the line takes it: a null is empty; the trailing blanks go, since the writer pads to the
// width anyway and a code stored padded to a wider field still fits a narrower one.
QString texte(const QVariant& v)
{
    QString t = v.toString();
    qsizetype n = t.size();
    // Read through a const text: the text still shares the value's, and is copied only when it loses blanks.
    while (n > 0 && std::as_const(t)[n - 1] == u' ')
        --n;
    t.truncate(n);
    return t;
}

using TexteDecimal::queDesChiffres;

QString chiffres(qint64 n, int largeur)
{
    if (n < 0)
        return QStringLiteral("%1").arg(n, largeur, 10, QLatin1Char('0'));
    // Written by hand: four of these a line through arg() cost more than the rest of its fields.
    QString t = QString::number(n);
    if (t.size() < largeur)
        t.prepend(QString(largeur - t.size(), u'0'));
    return t;
}

[[noreturn]] void refuserChamp(const QString& champ, const QString& valeur, const char* attendu)
{
    throw Erreur(QStringLiteral("le champ %1 « %2 » n'est pas %3.").arg(champ, valeur, QLatin1String(attendu)));
}

// A grouping result written on its digits: blank counts as 0, anything else that is not a number is refused.
QString resultat(const QVariant& v, const char* champ, int largeur)
{
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return chiffres(0, largeur);
    if (!queDesChiffres(t))
        refuserChamp(QLatin1String(champ), t, "un nombre");
    return chiffres(t.toLongLong(), largeur);
}

QString vClassif(int annee)
{
    if (annee < 2002)
        return QStringLiteral("02");
    if (annee == 2002)
        return QStringLiteral("03");
    const QString version = QLatin1String(Version::kCommentaire);
    return QStringLiteral("0") + version.right(1);
}

Format formatDuChoix(int iFormat, int annee, int catalogue)
{
    switch (iFormat) {
    case ExportRHS::kM01:
        return Format::M01;
    case ExportRHS::kM02:
    case ExportRHS::kM03:
        return catalogue == 0 ? Format::M02 : Format::M03;
    case ExportRHS::kM04:
        return Format::M04;
    default:
        return formatExport(annee, catalogue);
    }
}

// What the user does so that the summary goes out next time, by what kept it out.
const QString kRemedeDate = QStringLiteral("donnez la date d'entrée du mouvement sur la fiche du séjour");
const QString kRemedeType = QStringLiteral("changez le type d'activité du séjour, puis enregistrez de nouveau ce RHS");
const QString kRemedeResume = QStringLiteral("corrigez ce RHS dans sa saisie, puis enregistrez-le");
const QString kRemedeSemaine = QStringLiteral("supprimez ce RHS, puis saisissez-le de nouveau sur sa semaine");
const QString kRemedeCaractere =
    QStringLiteral("remplacez ce caractère là où il a été saisi (fiche du patient, du séjour ou RHS)");

// Why the line cannot go out, and its remedy; nothing when it can. The activity type is judged first: a summary
// whose type is wrong is mended on its stay, whatever else its line holds.
std::optional<std::pair<QString, QString>> jugerLigne(const ExportRHS::Ligne& l, const QString& ligne, bool groupee)
{
    const QChar c = Ansi::premierNonRepresentable(ligne);
    if (!c.isNull())
        return std::pair{QStringLiteral("le caractère « %1 » ne peut pas être écrit dans le fichier.").arg(c),
                         kRemedeCaractere};
    // What the export writes, the import takes back: the line is judged as the import judges it.
    const QString lue = groupee ? ligne : ecrireGroupee(l.format, l.valeurs);
    LignesImport::Rangee rangee = LignesImport::decouper(lue, LignesImport::blocDe(l.format));
    // The import's judgement of the type (LignesImport::jugerTypeActivite), in its two parts, each with its remedy.
    if (QString motif = LignesImport::jugerTypeSemaine(rangee); !motif.isEmpty())
        return std::pair{std::move(motif), kRemedeType};
    if (QString motif = TypeEtSemaines::motifEntree(rangee[LignesImport::TypeActiv], rangee[LignesImport::DateEnt]);
        !motif.isEmpty())
        return std::pair{std::move(motif), kRemedeDate};
    if (QString motif = LignesImport::juger(lue, rangee); !motif.isEmpty())
        return std::pair{std::move(motif),
                         Semaines::existe(rangee[LignesImport::NumSem]) ? kRemedeResume : kRemedeSemaine};
    return std::nullopt;
}

// A text as the listing, written in Windows-1252, holds it: a character the page lacks is written as its code
// ("U+0416"). The summaries a listing names may be left out for such a character, and a path may hold one.
QString ecrivable(const QString& texte)
{
    if (Ansi::representable(texte))
        return texte;
    QString r;
    for (const char32_t u : QStringView(texte).toUcs4()) {
        const QString c = QString::fromUcs4(&u, 1);
        r += Ansi::representable(c) ? c : QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
    }
    return r;
}

} // namespace

ExportRHS::Selection ExportRHS::selection(int iFormat, const QString& sDtDeb, const QString& sDtFin)
{
    QString condition = conditionDuChoix(iFormat);
    QVariantList valeurs;
    if (!sDtDeb.isEmpty() && !sDtFin.isEmpty()) {
        const QString plage = QStringLiteral("CAST(substr(R.NumSem, 3, 4) || substr(R.NumSem, 1, 2) AS INTEGER) "
                                             "BETWEEN ? AND ?");
        condition = iFormat == kTous ? plage : QStringLiteral("(%1) AND %2").arg(condition, plage);
        valeurs << semaineAAAASS(sDtDeb) << semaineAAAASS(sDtFin);
    }
    // With several establishment rows the first gives the FINESS: a summary is written once.
    return {QStringLiteral("SELECT %1 FROM RHS AS R "
                           "JOIN MVT AS M ON M.IdMvt = R.IdMvt "
                           "JOIN SEJOUR AS S ON S.IdSejour = M.IdSejour "
                           "JOIN PATIENT AS P ON P.IdPat = S.NumAdmin "
                           "JOIN (SELECT Finess FROM ETABLISSEMENT ORDER BY rowid LIMIT 1) AS E "
                           "WHERE %2")
                .arg(listeTable1(), condition),
            valeurs};
}

void ExportRHS::ConstruireTable1(const Selection& choisis) const
{
    Base::Transaction t(m_cx);
    m_cx.executer(QStringLiteral("DROP TABLE IF EXISTS Table1"));
    m_cx.executer(QStringLiteral("CREATE TABLE Table1 AS ") + choisis.sql, choisis.valeurs);
    t.valider();
}

ExportRHS::Ligne ExportRHS::FormaterTable1(const Rangee& r, int iFormat, bool groupee)
{
    const auto val = [&](int colonne) { return texte(r[colonne]); };
    const QString numSem = val(cNumSem);
    const int annee = numSem.mid(2, 4).toInt();
    const int catalogue = r[cCatalogue].toInt();
    Ligne l{formatDuChoix(iFormat, annee, catalogue), {}};
    const Disposition& d = disposition(l.format);
    Valeurs& v = l.valeurs;

    if (groupee) {
        v[VClassif] = vClassif(annee);
        if (r[cCodeRet].toString().trimmed().isEmpty()) {
            v[Cmc] = QStringLiteral("99");
            v[Ghj] = QStringLiteral("999");
            v[CodeRet] = QStringLiteral("99");
        } else {
            v[Cmc] = val(cCmc);
            v[CodeRet] = resultat(r[cCodeRet], "CodeRet", 2);
            v[Ghj] = resultat(r[cGhj], "Ghj", 3);
        }
    }
    v[Finess] = val(cFiness);
    v[IdSejour] = val(cIdSejour).trimmed();
    v[TypeActiv] = val(cTypeActiv);
    // The stay's administrative number is stored right-aligned; the line holds it left-aligned.
    v[Identifiant] = val(cNumAdminSejour).trimmed();
    v[DateN] = val(cDateN);
    v[Sexe] = val(cSexe);
    v[CodeGeo] = val(cCodeGeo);
    v[DateEnt] = val(cDateEnt);
    v[ModeEnt] = val(cModeEnt);
    v[Provenance] = val(cProvenance);
    v[DateSor] = val(cDateSor);
    v[ModeSor] = val(cModeSor);
    v[Destination] = val(cDestination);
    v[NumSem] = numSem;
    v[Jours] = val(cJours);
    v[Um] = val(cUm);
    v[DateC] = val(cDateC);
    v[CodeP] = val(cCodeP);
    v[CodeM] = val(cCodeM);
    v[CodeE] = val(cCodeE);
    // Diagnoses beyond the layout's and the reserved zone stay blank.
    for (int i = 0; i < d.nbDiag; ++i)
        v[Diag1 + i] = val(cDiag1 + i);
    // Six scores of one digit: a stored number loses the leading zeros of its text.
    const QVariant dependance = r[cDependance];
    bool entier = false;
    const qint64 n = dependance.toLongLong(&entier);
    v[Dependance] = entier && n >= 0 ? chiffres(n, 6) : val(cDependance);
    v[FauteuilR] = val(cFauteuilR);
    for (int i = 0; i < 12; ++i)
        v[Tmp1 + i] = val(cTmp1 + i).trimmed();

    const QString nb = val(cNbActes).trimmed();
    if (!nb.isEmpty() && !queDesChiffres(nb))
        refuserChamp(QStringLiteral("NbActes"), nb, "un nombre");
    const qint64 nbActes = nb.isEmpty() ? 0 : nb.toLongLong();
    v[NbActes] = chiffres(nbActes, 2);
    const QString actes = val(cActes);
    const int largeur = d.largeurActe;
    for (int i = 0; i < nbActes && i < kMaxActes; ++i)
        v[Acte1 + i] = actes.mid(i * largeur, largeur);
    if (nbActes <= kMaxActes && !actes.mid(nbActes * largeur).trimmed().isEmpty())
        throw Erreur(QStringLiteral("les actes « %1 » ne tiennent pas en %2 acte(s) de %3 caractères.")
                         .arg(actes)
                         .arg(nbActes)
                         .arg(largeur));
    return l;
}

ExportRHS::Bilan ExportRHS::ConstruireTable2(const Selection& source, const QString& chemin, int iFormat, int iFmt_Grp,
                                             LotFichiers* lot) const
{
    const bool groupee = iFmt_Grp == 0;
    // The weeks of one stay and unit follow their texts, week number first, as the files always listed them.
    // Read straight from the engine: Qt's values of sixty columns a row cost more than the join itself. The row
    // still holds the values the Qt driver would give, which the line builder relies on.
    RequeteDirecte q(m_cx, source.sql + QStringLiteral(" ORDER BY IdSejour COLLATE NOCASE, Um COLLATE NOCASE, "
                                                       "NumSem COLLATE NOCASE"));
    for (int i = 0; i < source.valeurs.size(); ++i) {
        const QVariant& v = source.valeurs[i];
        if (v.typeId() == QMetaType::LongLong)
            q.entier(i, v.toLongLong());
        else
            q.texte(i, v.toString());
    }
    const bool rangs = q.nombreColonnes() == kNbColonnes + 1;
    if (q.nombreColonnes() != kNbColonnes && !rangs)
        throw Erreur(QStringLiteral("La sélection de l'exportation n'a pas les colonnes attendues."));
    LotFichiers seul;
    LotFichiers& fichiers = lot ? *lot : seul;
    FichierRemplace& f = fichiers.fichier(chemin);
    // The patient of a stay named, for the user to find it.
    Base::Requete patient(m_cx, QStringLiteral("SELECT NumAdmin FROM SEJOUR WHERE IdSejour = ?"));
    Bilan bilan;
    // The rowids in Table1 of the rows left out, as a JSON array for one statement.
    QString laisses;
    QString ligne;
    Rangee r(kNbColonnes);
    while (q.suivant()) {
        for (int k = 0; k < kNbColonnes; ++k)
            q.valeur(k, r[k]);
        std::optional<std::pair<QString, QString>> refus;
        try {
            const Ligne l = FormaterTable1(r, iFormat, groupee);
            ligne = groupee ? ecrireGroupee(l.format, l.valeurs) : ecrire(l.format, l.valeurs);
            refus = jugerLigne(l, ligne, groupee);
        } catch (const Erreur& e) {
            refus = std::pair{e.description(), kRemedeResume};
        }
        if (refus) {
            patient.executer({r[cIdSejour]});
            const QString ipp = patient.suivant() ? patient.valeur(0).toString().trimmed() : QString();
            patient.finir();
            bilan.nonExportes.push_back({r[cIdSejour].toString().trimmed(), ipp, texte(r[cUm]), r[cNumSem].toString(),
                                         std::move(refus->first), std::move(refus->second)});
            if (rangs)
                laisses += (laisses.isEmpty() ? QStringLiteral("[") : QStringLiteral(",")) + q.colonne(kNbColonnes);
            continue;
        }
        ligne += QLatin1String("\r\n");
        const QByteArray octets = Ansi::encoder(ligne).value_or(QByteArray());
        if (!f.ecrire(octets))
            throw Erreur(f.erreur());
        ++bilan.ecrits;
    }
    if (!laisses.isEmpty())
        m_cx.executer(QStringLiteral("DELETE FROM Table1 WHERE rowid IN (SELECT value FROM json_each(?))"),
                      {laisses + u']'});
    if (bilan.ecrits == 0) {
        // The callers replaced a file of that name: an empty selection leaves none behind.
        f.abandonner();
        fichiers.retirer(chemin);
    }
    if (!lot && !seul.placer())
        throw Erreur(seul.erreur());
    return bilan;
}

ExportRHS::Bilan ExportRHS::Exporter(const QString& chemin, const QString& sDtDeb, const QString& sDtFin, int iFormat,
                                     int iFmt_Grp, LotFichiers* lot) const
{
    FichiersProteges::refuser(chemin);
    const Selection choisis = selection(iFormat, sDtDeb, sDtFin);
    if (sDtDeb.isEmpty())
        return ConstruireTable2(choisis, chemin, iFormat, iFmt_Grp, lot);
    ConstruireTable1(choisis);
    return ConstruireTable2({QStringLiteral("SELECT *, rowid FROM Table1"), {}}, chemin, iFormat, iFmt_Grp, lot);
}

QString ExportRHS::cheminListe()
{
    return Environnement::trouverFichier(
        QDir(FichiersTravail::dossierTemp()).filePath(QStringLiteral("Export_RHS.err")));
}

QStringList ExportRHS::lignesListe(const QString& fichier, const Bilan& bilan)
{
    QStringList l{QStringLiteral("[RHS non exportés]"), QStringLiteral("Fichier=") + QDir::toNativeSeparators(fichier)};
    for (const NonExporte& n : bilan.nonExportes)
        l << QStringLiteral("Séjour %1%2, unité %3, semaine %4 : %5 À faire : %6.")
                 .arg(n.sejour, n.patient.isEmpty() ? QString() : QStringLiteral(" (patient %1)").arg(n.patient), n.um,
                      n.semaine, n.motif, n.remede);
    l << QStringLiteral("Total_RHS_Ecrits=") + QString::number(bilan.ecrits)
      << QStringLiteral("Total_RHS_Non_Exportes=") + QString::number(bilan.nonExportes.size());
    for (QString& ligne : l)
        ligne = ecrivable(ligne);
    return l;
}

void ExportRHS::conclure(Groupage::Interlocuteur& interlocuteur, const QString& fichier, const Bilan& bilan)
{
    using Icone = Groupage::Interlocuteur::Icone;
    QString texte = QString::number(bilan.ecrits) + QStringLiteral(" RHS écrit dans\r\n\r\n") + fichier;
    if (bilan.nonExportes.empty()) {
        interlocuteur.message(texte, QStringLiteral("Information"), Icone::Information);
        return;
    }
    const QString liste = cheminListe();
    const bool ecrite = Ansi::ecrireLignes(liste, lignesListe(fichier, bilan));
    // Nobody must send the file believing it whole.
    texte += QStringLiteral("\r\n\r\n%1 RHS non exporté(s), absent(s) de ce fichier : ").arg(bilan.nonExportes.size()) +
             (ecrite ? QStringLiteral("voir la liste des RHS non exportés (%1).").arg(QDir::toNativeSeparators(liste))
                     : QStringLiteral("la liste des RHS non exportés « %1 » ne peut pas être écrite.")
                           .arg(QDir::toNativeSeparators(liste)));
    interlocuteur.message(texte, QStringLiteral("Information"), Icone::Exclamation);
    if (ecrite)
        FichiersTravail::ouvrirListing(liste, interlocuteur, QStringLiteral("Information"));
}
