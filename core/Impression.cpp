#include "Impression.h"

#include "Ansi.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Ini.h"
#include "Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString kQ = QStringLiteral("\"");

QString ligneDetail(const QString& texte)
{
    return QStringLiteral("<br><font size=-1>") + texte + QStringLiteral("</font>");
}

QString titreSection(const QString& texte)
{
    return QStringLiteral("<p><b><i><u><font size=-1>") + texte + QStringLiteral("</font></u></i></b>");
}

// The label of a code in a section of the movement code lists; empty when the code has no key.
QString libelleCode(const QString& section, const QString& code)
{
    return Module6::LireIni(Environnement::fichierCfgMvt(), section, code);
}

QVariant colonne(const QSqlRecord& ligne, const QString& nom)
{
    for (int i = 0; i < ligne.count(); ++i) {
        if (ligne.fieldName(i).compare(nom, Qt::CaseInsensitive) == 0)
            return ligne.value(i);
    }
    throw Erreur(QStringLiteral("La colonne %1 manque à la requête d'impression.").arg(nom));
}

// The raw text of a column, empty when it holds no value.
QString texte(const QSqlRecord& ligne, const QString& nom)
{
    const QVariant v = colonne(ligne, nom);
    return v.isNull() ? QString() : v.toString();
}

// The text of a column as it goes into the page.
QString valeur(const QSqlRecord& ligne, const QString& nom)
{
    return Impression::echapper(texte(ligne, nom));
}

// A value compared as a number (a text "1" counts as 1).
bool vautUn(const QString& v)
{
    bool ok = false;
    const double n = v.trimmed().toDouble(&ok);
    return ok && n == 1.0;
}

// A stored date "ddmmyyyy" read as a number and written with the pattern "00/00/0000".
QString dateAvecBarres(const QString& date)
{
    if (date.isEmpty())
        return date;
    bool ok = false;
    const qulonglong n = date.trimmed().toULongLong(&ok);
    if (!ok)
        return date;
    const QString chiffres = QString::number(n).rightJustified(8, QLatin1Char('0'));
    const qsizetype l = chiffres.size();
    return chiffres.left(l - 6) + QLatin1Char('/') + chiffres.mid(l - 6, 2) + QLatin1Char('/') + chiffres.right(4);
}

} // namespace

namespace Impression {

QString echapper(const QString& valeur)
{
    QString sortie;
    sortie.reserve(valeur.size());
    for (const char32_t c : valeur.toUcs4()) {
        switch (c) {
        case U'&': sortie += QStringLiteral("&amp;"); break;
        case U'<': sortie += QStringLiteral("&lt;"); break;
        case U'>': sortie += QStringLiteral("&gt;"); break;
        case U'"': sortie += QStringLiteral("&quot;"); break;
        case U'\'': sortie += QStringLiteral("&#39;"); break;
        default: {
            const QString car = QString::fromUcs4(&c, 1);
            if (Ansi::representable(car))
                sortie += car;
            else
                sortie += QStringLiteral("&#%1;").arg(static_cast<quint32>(c));
        }
        }
    }
    return sortie;
}

QString fichierPage(const QString& dossier)
{
    return dossier + QStringLiteral("/impr$$.htm");
}

QString dossierTemp()
{
    return Environnement::trouverFichier(Environnement::dossierProgramme() + QStringLiteral("/Temp"));
}

void publier(const QString& chemin, const QStringList& page, const QString& verbe)
{
    if (!Ansi::ecrireLignes(chemin, page))
        throw Erreur(QStringLiteral("Impossible d'écrire la page %1").arg(QDir::toNativeSeparators(chemin)));
    if (QFileInfo(chemin).isFile())
        Shell::executer(verbe, chemin);
}

} // namespace Impression

namespace Module6 {

void EcrireEnteteHtml(QStringList& page, const QString& sTitre)
{
    page << QStringLiteral("<html><head>")
         << QStringLiteral("<meta http-equiv=") + kQ + QStringLiteral("Content-Type") + kQ + QStringLiteral(" content=") +
                kQ + QStringLiteral("text/html; charset=iso-8859-1") + kQ + QStringLiteral(" > ")
         << QStringLiteral("<meta name=") + kQ + QStringLiteral("GENERATOR") + kQ + QStringLiteral(" content=") + kQ +
                QStringLiteral("Mozilla/4.75 [fr] (WinNT; U) [Netscape]") + kQ + QStringLiteral(">")
         << QStringLiteral("<title>") + Impression::echapper(sTitre) + QStringLiteral("</title>")
         << QStringLiteral("<style type=") + kQ + QStringLiteral("text/css") + kQ +
                QStringLiteral("><!- stylebody{font-family:sans-serif;font_size:10;}</style></head><body>");
}

void EcrireSectionPatient(QStringList& page, const QSqlRecord& ligne)
{
    page << QStringLiteral("<br>") + titreSection(QStringLiteral("*Patient:"))
         << ligneDetail(QStringLiteral("Nom : ") + valeur(ligne, QStringLiteral("Nom")))
         << ligneDetail(QStringLiteral("Pr&eacute;nom : ") + valeur(ligne, QStringLiteral("Prenom")))
         << ligneDetail(QStringLiteral("Sexe : ") + (vautUn(texte(ligne, QStringLiteral("Sexe")))
                                                           ? QStringLiteral("Masculin")
                                                           : QStringLiteral("Féminin")))
         << ligneDetail(QStringLiteral("N°.Identifiant par Patient (IPP) : ") + valeur(ligne, QStringLiteral("IdPat")))
         << QStringLiteral("<br>");
}

void EcrireSectionSejour(QStringList& page, const QSqlRecord& ligne)
{
    const QString type = libelleCode(QStringLiteral("TypeActivite"), texte(ligne, QStringLiteral("SEJOUR.TypeActiv")));
    page << QStringLiteral("<br><b><i><u><font size=-1>*S&eacute;jour:</i></b></u></font><font size=-1>  ") +
                Impression::echapper(type) + QStringLiteral("</font>")
         << ligneDetail(QStringLiteral("N°.S&eacute;jour SSR: ") + valeur(ligne, QStringLiteral("SEJOUR.IdSejour")))
         << QString() << QStringLiteral("<br>");
}

void EcrireSectionMouvement(QStringList& page, const QSqlRecord& ligne)
{
    page << QStringLiteral("<br><b><i><u><font size=-1>*Mouvement à l'Unit&eacute; M&eacute;dicale:</u></i></b>  '") +
                valeur(ligne, QStringLiteral("Um")) + QStringLiteral("'</font>");
    if (texte(ligne, QStringLiteral("DateEnt")).isEmpty())
        return;
    const auto bout = [&](const QString& debut, const QString& date, const QString& mode, const QString& sectionMode,
                          const QString& lieu, const QString& sectionLieu) {
        return ligneDetail(debut + Impression::echapper(dateAvecBarres(texte(ligne, date))) + QStringLiteral("  [") +
                           Impression::echapper(libelleCode(sectionMode, texte(ligne, mode))) + QStringLiteral(" - ") +
                           Impression::echapper(libelleCode(sectionLieu, texte(ligne, lieu))) + QStringLiteral("]"));
    };
    page << bout(QStringLiteral("du "), QStringLiteral("DateEnt"), QStringLiteral("ModeEnt"), QStringLiteral("ModeEntree"),
                 QStringLiteral("Provenance"), QStringLiteral("Provenance"))
         << bout(QStringLiteral("au "), QStringLiteral("DateSor"), QStringLiteral("ModeSor"), QStringLiteral("ModeSortie"),
                 QStringLiteral("Destination"), QStringLiteral("Destination"));
}

bool ImprimerSejour(const QString& sRequete, const QVariantList& valeurs, const QString& sConnexion)
{
    QStringList page;
    {
        const Base::Connexion connexion(sConnexion);
        QSqlQuery q = connexion.executer(sRequete, valeurs);
        if (!q.next())
            return false;
        EcrireEnteteHtml(page, QStringLiteral("Impression"));
        EcrireSectionPatient(page, q.record());
        EcrireSectionSejour(page, q.record());
        page << QStringLiteral("<hr SIZE=2 NOSHADE WIDTH=") + kQ + QStringLiteral("100%") + kQ + QStringLiteral(">");
        do {
            EcrireSectionMouvement(page, q.record());
            page << QStringLiteral("<hr SIZE=1 NOSHADE WIDTH=") + kQ + QStringLiteral("100%") + kQ + QStringLiteral(">");
            EcrireSectionRHS(page, q.record());
        } while (q.next());
        if (q.lastError().isValid())
            Base::echec(q);
    }
    const QString dossier = Impression::dossierTemp();
    QDir().mkpath(dossier);
    Impression::publier(Impression::fichierPage(dossier), page, Shell::kOuvrir);
    return true;
}

} // namespace Module6
