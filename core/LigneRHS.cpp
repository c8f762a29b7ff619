/*
 * Builds the fixed-width summary line for the grouping program: it reads the patient's birth date,
 * sex and geographic code from the database, takes the week number from the summary's Monday,
 * picks a layout from that week-year and the act catalogue, fills a Valeurs array field by field
 * and hands it to the layout's writer. Every failure goes through echec as an Erreur with one
 * common prefix, so a caller gets either a whole line or an exception, never a partial line.
 * PointerTablesGroupage derives the same week-year from the Monday to point the grouping tables,
 * which the header asks callers to do before building.
 */
#include "LigneRHS.h"

#include "Ansi.h"
#include "Avis.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FormatsRHS.h"
#include "Ini.h"
#include "Reglages.h"
#include "Semaines.h"

using namespace FormatsRHS;

namespace {

// Every refusal of the builder ends here, so all its messages share the "Ligne RHS impossible"
// prefix; it never returns.
[[noreturn]] void echec(const QString& texte)
{
    throw Erreur(QStringLiteral("Ligne RHS impossible : ") + texte);
}

// The catalogue as a number, as a text read as a number reads: leading blanks skipped, 0 when no digit.
std::int16_t numeroCatalogue(const QString& texte)
{
    bool ok = false;
    // Trimmed before conversion: "  2" gives 2, while "" or "x" gives 0, which NomCatalogueActes
    // names CdAM.
    const int n = texte.trimmed().toInt(&ok);
    return ok ? static_cast<std::int16_t>(n) : 0;
}

struct Patient
{
    QString dateN;
    QString sexe;
    QString codeGeo;
};

Patient lirePatient(const QString& connexion, const QString& idPat)
{
    // Opens a connection of its own for this single lookup; it closes when the function returns or
    // throws.
    const Base::Connexion c(connexion);
    // Identifiers are stored completed to 20 with spaces; compare without that padding.
    QSqlQuery q = c.executer(
        QStringLiteral("SELECT DateN, Sexe, CodeGeo FROM PATIENT WHERE rtrim(IdPat) = ? COLLATE NOCASE"), {idPat});
    if (!q.next())
        echec(QStringLiteral("le patient « %1 » n'est pas dans la base.").arg(idPat));
    Patient p{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    // All three fields are required by the line: an empty value is refused rather than written as
    // blanks.
    if (p.dateN.isEmpty() || p.sexe.isEmpty() || p.codeGeo.isEmpty())
        echec(QStringLiteral("la date de naissance, le sexe ou le code géographique du patient « %1 » manque.")
                  .arg(idPat));
    return p;
}

QString semaine(const QString& lundi)
{
    // An empty result means the Monday did not parse; callers read the week-year from the
    // characters after the first two.
    const QString numSem = Module6::NumeroSemaine(lundi);
    if (numSem.isEmpty())
        echec(QStringLiteral("le lundi « %1 » n'est pas une date (jj/mm/aaaa).").arg(lundi));
    return numSem;
}

QString date8(const QString& texte, const char* champ)
{
    // An empty date stays empty and leaves its field blank; only a non-empty text that does not
    // convert fails.
    if (texte.isEmpty())
        return {};
    const std::optional<QString> d = Semaines::enHuitChiffres(texte);
    if (!d)
        echec(QStringLiteral("%1 « %2 » n'est pas une date.").arg(QLatin1String(champ), texte));
    return *d;
}

// Single-digit values run together; a value of two digits makes the text too long for its field, which
// the writer refuses.
template <typename Tableau> QString chiffres(const Tableau& t)
{
    QString s;
    // For example {1, 0, 3} gives "103", while {12, 1} gives "121", one character longer than a
    // field sized for two values.
    for (const auto v : t)
        s += QString::number(v);
    return s;
}

// i is the act's slot, counted from 1, in rhs.Actes; largeur is the act width of the chosen
// layout.
QString messageActe(std::int16_t catalogue, int i, int largeur)
{
    return QStringLiteral("CATALOGUE choisi : ") + Module6::NomCatalogueActes(catalogue) + QStringLiteral(".\r\n") +
           QStringLiteral("Longueur attendue pour Acte(n°%1) = %2,\r\n\r\n").arg(i).arg(largeur) +
           QStringLiteral("L' acte ne sera pas enregistrer.");
}

} // namespace

namespace Module6 {

QString NomCatalogueActes(std::int16_t catalogue)
{
    if (catalogue == 0 || catalogue == 1)
        return QStringLiteral("CdAM");
    if (catalogue == 2)
        return QStringLiteral("CCAM");
    return {};
}

void PointerTablesGroupage(const QString& lundi)
{
    // semaine throws when the Monday is not a date, so the setting is never written for a year
    // read from a bad Monday.
    const int anneeSemaine = semaine(lundi).mid(2).toInt();
    if (!Reglages::definirTables(Reglages::dossierGroupage(Reglages::fonctionGroupage(anneeSemaine))))
        throw Erreur(QStringLiteral("Le dossier de groupage de l'année %1 n'a pas pu être écrit dans %2.")
                         .arg(anneeSemaine)
                         .arg(Environnement::fichierIni()));
}

QString ConstruireLigneRHS(const QString& sConnexion, FicheRHS& rhs, FicheSM& sm, const QString& idPat,
                           const QString& typeActiv, const QString& annee, const AvertirActe& avertir)
{
    // The layout is chosen from the Monday's week-year instead, so this argument has no effect on
    // the line.
    Q_UNUSED(annee);
    // The caller's record carries the type even when the line cannot be built.
    sm.TypeActiv = typeActiv;
    Valeurs v;
    v[Identifiant] = idPat;
    // Only trailing spaces are dropped, so the 20-character padding of stored identifiers does not
    // count against the limit; leading spaces are kept.
    while (v[Identifiant].endsWith(QLatin1Char(' ')))
        v[Identifiant].chop(1);
    if (v[Identifiant].size() > 20)
        echec(QStringLiteral("l'identifiant du patient « %1 » dépasse 20 caractères.").arg(idPat));
    const Patient p = lirePatient(sConnexion, v[Identifiant]);
    v[DateN] = p.dateN;
    v[Sexe] = p.sexe;
    v[CodeGeo] = p.codeGeo;

    const QString numSem = semaine(rhs.Lundi);
    const int anneeSemaine = numSem.mid(2).toInt();

    const std::int16_t catalogue = numeroCatalogue(rhs.Catalogue);
    // The layout gives both the number of diagnosis fields filled below and the act width tested
    // in the loop.
    const Disposition& d = disposition(formatConstruction(anneeSemaine, catalogue));
    // The record's arrays are read from index 1; codes 1 to 3 go to CodeP and the two fields that
    // follow it.
    for (int i = 1; i <= 3; ++i)
        v[CodeP + i - 1] = rhs.Code[i].trimmed();
    for (int i = 1; i <= d.nbDiag; ++i)
        v[Diag1 + i - 1] = rhs.Diag[i].trimmed();

    int nbActes = 0;
    // Kept acts are packed: with slot 1 empty and slot 2 kept, slot 2 goes to Acte1, and nbActes
    // ends as the count of kept acts.
    for (int i = 1; i <= kMaxActes; ++i) {
        const QString& acte = rhs.Actes[i];
        if (acte.trimmed().isEmpty())
            continue;
        // The length is taken untrimmed, so trailing blanks count toward the width.
        if (acte.size() <= d.largeurActe) {
            v[Acte1 + nbActes++] = acte;
            continue;
        }
        const QString message = messageActe(catalogue, i, d.largeurActe);
        if (avertir)
            avertir(message);
        else
            Avis::afficher(message, QStringLiteral("Information"), Avis::Icone::Information);
        // The dropped act is also cleared and counted out of the caller's record, so the record
        // matches the line.
        rhs.Actes[i].clear();
        --rhs.NbActes;
    }
    // Two digits, zero-padded: 3 kept acts give "03".
    v[NbActes] = QStringLiteral("%1").arg(nbActes, 2, 10, QLatin1Char('0'));

    for (int i = 1; i <= 12; ++i) {
        // Negative times are refused; others are written in decimal and their width is checked by
        // the writer.
        if (rhs.Tmp[i] < 0)
            echec(QStringLiteral("le temps Tmp%1 est négatif (%2).").arg(i).arg(rhs.Tmp[i]));
        v[Tmp1 + i - 1] = QString::number(rhs.Tmp[i]);
    }
    v[Dependance] = chiffres(rhs.Dependance);
    v[Jours] = chiffres(rhs.Jours);
    v[FauteuilR] = QString::number(rhs.FauteuilR);

    // The same predicate as the movement key's, so that the key and the line always agree.
    if (porteMouvement(typeActiv)) {
        // Without a movement these six fields stay empty and are written as blanks.
        v[DateEnt] = date8(sm.DateEnt, "DateEnt");
        v[ModeEnt] = sm.ModeEnt;
        v[Provenance] = sm.Provenance;
        v[DateSor] = date8(sm.DateSor, "DateSor");
        v[ModeSor] = sm.ModeSor;
        v[Destination] = sm.Destination;
    }
    v[DateC] = date8(rhs.DateC.trimmed(), "DateC");

    // Read from the settings file at each call; an invalid number stops the line with the settings
    // advice appended.
    v[Finess] = LireIni(Environnement::fichierIni(), Reglages::Section::kEtablissement, Reglages::Cle::kFiness);
    if (!Reglages::finessValide(v[Finess]))
        echec(QStringLiteral(
                  "le numéro FINESS de l'établissement « %1 » n'est pas valide (neuf caractères, des chiffres ; "
                  "le deuxième peut être A ou B).\r\n")
                  .arg(v[Finess]) +
              Reglages::kVerifierFiness);
    v[IdSejour] = sm.IdSejour.trimmed();
    v[TypeActiv] = typeActiv;
    v[NumSem] = numSem;
    v[Um] = sm.Um;

    // ecrire throws when a value does not fit its field or holds a control character.
    QString ligne = ecrire(d.format, v);
    // The finished line must also encode in the file's character set: the first character that
    // cannot is named in the error.
    const QChar c = Ansi::premierNonRepresentable(ligne);
    if (!c.isNull())
        echec(QStringLiteral("le caractère « %1 » ne peut pas être écrit dans le fichier.").arg(c));
    return ligne;
}

} // namespace Module6
