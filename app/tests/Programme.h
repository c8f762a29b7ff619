#pragma once

#include "Base.h"
#include "BaseCatalogue.h"
#include "Environnement.h"
#include "Ini.h"
#include "Reglages.h"
#include "Schema.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// A program folder of its own for one test: settings file, main database (current or oldest layout)
// and catalogue database whose update is already done.
struct Programme
{
    enum class Disposition { Courante, Ancienne, Aucune };

    QTemporaryDir dossier;
    QString ini;
    QString base;
    QString cim;

    explicit Programme(Disposition disposition = Disposition::Courante)
    {
        Environnement::definirDossierProgramme(dossier.path());
        QDir(dossier.path()).mkpath(QStringLiteral("Bd"));
        base = dossier.filePath(QStringLiteral("Bd/Bdio.mdb"));
        cim = dossier.filePath(QStringLiteral("Bd/Cim.mde"));
        if (disposition == Disposition::Courante)
            Schema::creerBaseCourante(base);
        else if (disposition == Disposition::Ancienne)
            Schema::creerAncienneBase(base);
        BaseCatalogue::creer(cim);
        const Base::Connexion c(cim);
        c.executer(QStringLiteral("CREATE TABLE FLAG (CCAMV1 INTEGER)"));
        c.executer(QStringLiteral("INSERT INTO FLAG VALUES (2)"));
        ini = Environnement::fichierIni();
        Reglages::CreerIniDefaut(ini);
        ecrire("Fichiers", "Base", base);
    }

    void ecrire(const char* section, const char* cle, const QString& valeur) const
    {
        QVERIFY(Module6::EcrireIni(ini, QLatin1String(section), QLatin1String(cle), valeur));
    }
    [[nodiscard]] QString lire(const char* section, const char* cle) const
    {
        return Module6::LireIni(ini, QLatin1String(section), QLatin1String(cle));
    }
};

// Closes and deletes every top-level window a test left, so the next test starts with none.
inline void fermerFenetres()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
