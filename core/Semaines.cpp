/*
 * Reads and writes the week and date texts of the summaries. Strict readers turn "dd/mm/yyyy",
 * "ddmmyyyy" and "WWYYYY" into a QDate or an ordering number, LundiDeSemaine works out an ISO
 * week's Monday from 1 January, and the display helpers fall back to the stored text when it gives
 * no date. Each reader checks digits with queDesChiffres before nombre converts them, and
 * NumeroSemaine leaves week numbering to no_semaine.
 */
#include "Semaines.h"

#include "Environnement.h"
#include "Erreur.h"
#include "Ini.h"
#include "TexteDecimal.h"

#include <wekcal.h>

namespace {

using TexteDecimal::queDesChiffres;

// Reads digits left to right ("2005" gives 2, 20, 200, 2005) with no check of its own; callers
// pass at most four digits that they have already checked.
int nombre(QStringView t)
{
    int n = 0;
    for (QChar c : t)
        n = n * 10 + (c.unicode() - '0');
    return n;
}

QDate lireHuitChiffres(QStringView t)
{
    if (t.size() != 8 || !queDesChiffres(t))
        return {};
    // QDate rejects a day the calendar lacks, so "31022005" gives an invalid date instead of
    // rolling over.
    return QDate(nombre(t.mid(4, 4)), nombre(t.mid(2, 2)), nombre(t.mid(0, 2)));
}

// The empty-date marker; LundiDeDate also compares format patterns against it.
const QString kDateVide = QStringLiteral("00/00/0000");

} // namespace

namespace Semaines {

QDate lireDate(QStringView t)
{
    if (t.size() != 10 || t[2] != QLatin1Char('/') || t[5] != QLatin1Char('/'))
        return {};
    const QStringView j = t.mid(0, 2), m = t.mid(3, 2), a = t.mid(6, 4);
    if (!queDesChiffres(j) || !queDesChiffres(m) || !queDesChiffres(a))
        return {};
    return QDate(nombre(a), nombre(m), nombre(j));
}

std::optional<QString> enHuitChiffres(QStringView t)
{
    // Both empty markers are handled first, since neither is a valid date and the readers below
    // would turn them into nullopt.
    if (t == kDateVide || t == u"00000000")
        return QStringLiteral("00000000");
    if (lireHuitChiffres(t).isValid())
        return t.toString();
    const QDate d = lireDate(t);
    if (!d.isValid())
        return std::nullopt;
    return d.toString(QStringLiteral("ddMMyyyy"));
}

int ordre(QStringView semaine)
{
    if (semaine.size() != 6 || !queDesChiffres(semaine))
        return -1;
    // Year times 100 plus week: "522006" gives 200652 and "012007" gives 200701, so the later week
    // is the larger number.
    return nombre(semaine.mid(2, 4)) * 100 + nombre(semaine.mid(0, 2));
}

bool existe(QStringView semaine)
{
    if (semaine.size() != 6 || !queDesChiffres(semaine))
        return false;
    const int annee = nombre(semaine.mid(2, 4));
    const int n = nombre(semaine.mid(0, 2));
    // Year 0000 and week 00 are refused before any QDate is built.
    if (annee < 1 || n < 1)
        return false;
    if (n <= 52)
        return true;
    // 28 December always stands in the last week of its year.
    return n == 53 && QDate(annee, 12, 28).weekNumber() == 53;
}

QString lundiAffiche(const QString& semaine)
{
    // Either Erreur of LundiDeSemaine (13 or 6) falls back to the stored text.
    try {
        return Module6::LundiDeSemaine(semaine, QStringLiteral("0"));
    } catch (const Erreur&) {
        return semaine;
    }
}

QString dateAvecBarres(const QString& date)
{
    if (date.isEmpty())
        return date;
    bool ok = false;
    const qulonglong n = date.trimmed().toULongLong(&ok);
    if (!ok)
        return date;
    // Leading zeros are lost by the number and put back by the padding: "1012005" gives 1012005,
    // then "01012005", then "01/01/2005"; more than eight digits leave a longer day part.
    const QString chiffres = QString::number(n).rightJustified(8, QLatin1Char('0'));
    const qsizetype l = chiffres.size();
    return chiffres.left(l - 6) + QLatin1Char('/') + chiffres.mid(l - 6, 2) + QLatin1Char('/') + chiffres.right(4);
}

QString semaineAvecBarre(const QString& semaine)
{
    if (semaine.isEmpty())
        return semaine;
    bool ok = false;
    const qulonglong n = semaine.trimmed().toULongLong(&ok);
    if (!ok)
        return semaine;
    const QString chiffres = QString::number(n).rightJustified(6, QLatin1Char('0'));
    // "52001" is padded to "052001" and cut before its last four digits: "05/2001".
    return chiffres.left(chiffres.size() - 4) + QLatin1Char('/') + chiffres.right(4);
}

} // namespace Semaines

namespace Module6 {

QString LundiDeSemaine(const QString& semaine, const QString& mode)
{
    // A year below 1 is refused here; week 00 passes and is refused below.
    if (semaine.size() != 6 || !queDesChiffres(semaine) || nombre(QStringView(semaine).mid(2)) < 1)
        throw Erreur(13, QStringLiteral("Type incompatible : « %1 » n'est pas une semaine (SSAAAA).").arg(semaine));
    const int annee = nombre(QStringView(semaine).mid(2));
    const int n = nombre(QStringView(semaine).left(2));
    // ISO week 1 starts on the Monday between 29 December and 4 January.
    const QDate premierJanvier(annee, 1, 1);
    const int jour = premierJanvier.dayOfWeek(); // 1 Monday .. 7 Sunday
    // Moves 1 January back to Monday when it falls Monday to Thursday, forward otherwise: 1
    // January 2005, a Saturday (6), gives 8 − 6 = 2 days, Monday 3 January.
    const QDate lundi1 = premierJanvier.addDays(jour <= 4 ? 1 - jour : 8 - jour);
    const QDate lundi = lundi1.addDays(7 * (n - 1));
    int anneeLue = 0;
    // A week the year lacks lands in the next year: "532005" gives Monday 2 January 2006, week 1
    // of 2006, so anneeLue differs and it throws.
    if (n < 1 || lundi.weekNumber(&anneeLue) != n || anneeLue != annee)
        throw Erreur(6, QStringLiteral("Dépassement de capacité : l'année %1 n'a pas de semaine %2.")
                            .arg(annee)
                            .arg(semaine.left(2)));
    const QDate resultat = mode == QLatin1String("0") ? lundi : lundi.addDays(7);
    // Dates are written with four-digit years: a later one would be a text no date reader takes.
    if (resultat.year() > 9999)
        throw Erreur(6,
                     QStringLiteral("Dépassement de capacité : le lundi suivant la semaine %1 tombe après l'an 9999.")
                         .arg(semaine));
    return resultat.toString(QStringLiteral("dd/MM/yyyy"));
}

QString LundiDeDate(const QString& date, const QString& format)
{
    QDate lundi;
    if (date == QLatin1String("00000000")) {
        const QDate aujourdhui = Environnement::aujourdhui();
        // Goes back six days past the current week's Monday: from a Wednesday (3), nine days, to
        // the Monday a week earlier.
        lundi = aujourdhui.addDays(-(aujourdhui.dayOfWeek() + 6));
    } else if (date == kDateVide) {
        return kDateVide;
    } else {
        const QDate d = Semaines::lireDate(date);
        if (!d.isValid())
            return {};
        // Sunday (7) goes back six days, Monday stays.
        lundi = d.addDays(1 - d.dayOfWeek());
    }
    // Plain text comparison: "yyyymmdd" sorts after "00/00/0000" because 'y' follows '0', while
    // the default pattern equals it and keeps "dd/MM/yyyy".
    if (format > kDateVide) {
        // The callers' patterns spell the month "mm", which Qt reads as minutes.
        QString motif = format;
        // Every lowercase m becomes M, wherever it stands in the pattern.
        motif.replace(QLatin1Char('m'), QLatin1Char('M'));
        return lundi.toString(motif);
    }
    return lundi.toString(QStringLiteral("dd/MM/yyyy"));
}

QString NumeroSemaine(const QString& date, const QString&)
{
    const QDate d = Semaines::lireDate(date);
    if (!d.isValid())
        return {};
    const QByteArray ansi = d.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    const std::int32_t r = no_semaine(ansi.constData());
    if (r <= 0)
        return {};
    // The result is split as year times 100 plus week and written week first: 200552 gives
    // "522005"; zero or less gave "" above.
    return QStringLiteral("%1%2").arg(r % 100, 2, 10, QLatin1Char('0')).arg(r / 100, 4, 10, QLatin1Char('0'));
}

QString LibelleTypeActivite(const QString& code)
{
    return LireIni(Environnement::fichierCfgMvt(), QStringLiteral("Typeactivite"), code);
}

QString DecouperCle(const QString& cle, const QString& separateur, QString& prefixe, int mode)
{
    // The prefix is set even when the separator is absent; an empty key gives an empty prefix.
    prefixe = cle.left(1);
    const qsizetype i = cle.indexOf(separateur, 0, Qt::CaseSensitive);
    if (mode == 1)
        return i < 0 ? QString() : cle.left(i);
    // With key "A-12" and separator "-": prefix "A", mode 0 gives "12", mode 1 gives "A".
    return i < 0 ? cle : cle.mid(i + separateur.size());
}

} // namespace Module6
