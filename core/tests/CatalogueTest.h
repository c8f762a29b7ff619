#pragma once

// A temporary program folder whose Vantor.ini names a fresh, empty catalogue Bd/Cim.mde.

#include "Base.h"
#include "BaseCatalogue.h"
#include "Environnement.h"
#include "Ini.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct CatalogueTest
{
    QTemporaryDir dossier;
    QString cim;

    CatalogueTest()
    {
        QVERIFY(dossier.isValid());
        Environnement::definirDossierProgramme(dossier.path());
        QDir(dossier.path()).mkpath(QStringLiteral("Bd"));
        cim = dossier.filePath(QStringLiteral("Bd/Cim.mde"));
        QVERIFY(
            Module6::EcrireIni(Environnement::fichierIni(), QStringLiteral("Fichiers"), QStringLiteral("CIM"), cim));
        BaseCatalogue::creer(cim);
    }

    [[nodiscard]] std::unique_ptr<Base::Connexion> connexion() const { return std::make_unique<Base::Connexion>(cim); }

    void executer(const QString& sql, const QVariantList& valeurs = {}) const { connexion()->executer(sql, valeurs); }
};
