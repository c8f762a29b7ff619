#pragma once

// Grouped summary lines and the program folder of the import tests.

#include "FauxGroupeur.h"
#include "LignesBase.h"

#include "Ansi.h"
#include "FormatsRHS.h"
#include "OutilsTest.h"

#include <QSqlRecord>

#include <utility>

namespace LignesTest {

using Changes = QList<std::pair<int, QString>>;

// A summary of stay 12 that every rule accepts, in the layout of the format; a change replaces a field.
inline FormatsRHS::Valeurs valeurs(FormatsRHS::Format f, const QString& numSem, const Changes& changes = {})
{
    using namespace FormatsRHS;
    Valeurs v;
    v[VClassif] = QStringLiteral("04");
    v[Cmc] = QStringLiteral("01");
    v[Ghj] = QStringLiteral("123");
    v[CodeRet] = QStringLiteral("00");
    v[Finess] = QStringLiteral("123456789");
    v[IdSejour] = QStringLiteral("12");
    v[TypeActiv] = QStringLiteral("1");
    v[Identifiant] = QStringLiteral("ADM12");
    v[DateN] = QStringLiteral("01011950");
    v[Sexe] = QStringLiteral("1");
    v[CodeGeo] = QStringLiteral("75001");
    v[DateEnt] = QStringLiteral("07012008");
    v[ModeEnt] = QStringLiteral("8");
    v[Provenance] = QStringLiteral(" ");
    v[NumSem] = numSem;
    v[Jours] = QStringLiteral("1111100");
    v[Um] = QStringLiteral("U1");
    v[CodeP] = QStringLiteral("Z501");
    v[CodeM] = QStringLiteral("I639");
    v[CodeE] = QStringLiteral("I10");
    v[Diag1] = QStringLiteral("R11");
    v[Dependance] = QStringLiteral("223322");
    v[FauteuilR] = QStringLiteral("2");
    for (int i = 0; i < 12; ++i)
        v[Tmp1 + i] = QString::number(i * 5);
    v[NbActes] = QStringLiteral("01");
    v[Acte1] = disposition(f).largeurActe == 4 ? QStringLiteral("AB12") : QStringLiteral("ZZQK0020");
    for (const auto& [champ, valeur] : changes)
        v[champ] = valeur;
    return v;
}

// The grouped line; code replaces the grouped format ("MB4", an unknown one).
inline QString groupee(FormatsRHS::Format f, const QString& numSem, const Changes& changes = {},
                       const QString& code = {})
{
    QString l = FormatsRHS::ecrireGroupee(f, valeurs(f, numSem, changes));
    if (!code.isEmpty())
        l.replace(9, 3, code);
    return l;
}

// The line with its text from the position (counted from 1) replaced.
inline QString remplacer(QString ligne, int position, const QString& texte)
{
    ligne.replace(position - 1, texte.size(), texte);
    return ligne;
}

// The program folder with its main database (one establishment, FINESS 123456789), an empty code catalogue,
// the work folder and the grouping folders.
struct Programme : ProgrammeTest
{
    Programme()
    {
        creerBase();
        creerCatalogue(true);
        ouvrirBase();
        cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Centre', '123456789')"));
    }

    // Patient P001 and his stay 12 (administrative number ADM12) of the activity type given: what the lines of
    // most cases name.
    void patientEtSejour12(int type = 1) const
    {
        patient(QStringLiteral("P001"), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                QStringLiteral("75001"), 0);
        sejourDe(QStringLiteral("P001"), 12, type, QStringLiteral("ADM12"));
    }

    // The counters the grouping program left in Quorl.ini of the folder.
    void compteurs(const QString& dossier, int lus, int bloq, int form) const
    {
        const QString quorl = dossier + QStringLiteral("/Quorl.ini");
        for (const auto& [cle, v] :
             {std::pair{"NbLus", lus}, {"NbErrBloq", bloq}, {"NbErrNonBloq", 0}, {"NbErrForm", form}})
            QVERIFY(Module6::EcrireIni(quorl, QStringLiteral("Résultats"), QLatin1String(cle), QString::number(v)));
    }

    // The grouped file of the work folder.
    [[nodiscard]] QString fichier(const QStringList& lignes, const QString& nom = QStringLiteral("$rhs.grp")) const
    {
        const QString chemin = temp() + QLatin1Char('/') + nom;
        [&] { QVERIFY(Ansi::ecrireLignes(chemin, lignes)); }();
        return chemin;
    }

    [[nodiscard]] QStringList rapport(const QString& nom = QStringLiteral("$rhs.err")) const
    {
        return Ansi::lireLignes(temp() + QLatin1Char('/') + nom).value_or(QStringList{QStringLiteral("<absent>")});
    }

    [[nodiscard]] qint64 nombre(const QString& sql, std::initializer_list<QVariant> valeurs = {}) const
    {
        return cx->valeur(sql, valeurs).toLongLong();
    }

    // The rows of a query, their columns joined by "|".
    [[nodiscard]] QStringList lignes(const QString& sql) const
    {
        return OutilsTest::lignes(*cx, sql, QStringLiteral("<null>"));
    }
};

} // namespace LignesTest
