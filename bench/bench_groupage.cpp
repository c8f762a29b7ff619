// Grouping benchmarks:
//   bench_groupage [lignes] [essais]
// 1. The stand-in grouping program on a file of synthetic summary lines (default 100,000), through the
//    bridge's file mode: the median of three runs in lines a second (goal: 200,000 or more), against a plain pass
//    over the same lines measured in turn.
// 2. The bridge's own cost per single-line grouping (write the line, write Quorl.ini, start, wait, read the
//    counters and the result), averaged over the trials (default 200): with the stand-in, and with a program
//    that does nothing, which leaves the bridge and the process start alone.
#include "Ansi.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "ExecutionGroupage.h"
#include "FormatsRHS.h"
#include "Generateur.h"
#include "Ini.h"
#include "Mesures.h"
#include "Reglages.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using namespace FormatsRHS;

// One M04 line per stored summary, through the same writer the line builder uses.
QStringList lignesDe(const QString& base, qint64& refusees)
{
    const Base::Connexion c(base);
    QString diags;
    for (int i = 1; i <= 20; ++i)
        diags += QStringLiteral("r.Diag%1, ").arg(i);
    Base::Requete q(
        c,
        QStringLiteral("SELECT s.IdSejour, s.TypeActiv, p.IdPat, p.DateN, p.Sexe, p.CodeGeo, m.DateEnt, m.ModeEnt, "
                       "m.Provenance, m.DateSor, m.ModeSor, m.Destination, r.NumSem, r.Jours, m.Um, r.DateC, r.CodeP, "
                       "r.CodeM, r.CodeE, ") +
            diags +
            QStringLiteral("r.Dependance, r.FauteuilR, r.TmpMeca, r.TmpSenso, r.TmpNeuro, r.TmpCardio, r.TmpNutri, "
                           "r.TmpUro, r.TmpRein, r.TmpAdap, r.TmpCollect, r.TmpBilan, r.TmpPhysio, r.TmpBalneo, "
                           "r.NbActes, r.Actes FROM RHS r JOIN MVT m ON m.IdMvt = r.IdMvt "
                           "JOIN SEJOUR s ON s.IdSejour = m.IdSejour JOIN PATIENT p ON p.IdPat = s.NumAdmin "
                           "ORDER BY r.IdRhs"));
    q.executer();
    const Champ ordre[] = {IdSejour, TypeActiv,  Identifiant, DateN,   Sexe,        CodeGeo, DateEnt,
                           ModeEnt,  Provenance, DateSor,     ModeSor, Destination, NumSem,  Jours,
                           Um,       DateC,      CodeP,       CodeM,   CodeE};
    QStringList lignes;
    while (q.suivant()) {
        Valeurs v;
        v[Finess] = QStringLiteral("123456789");
        int k = 0;
        for (const Champ ch : ordre)
            v[ch] = q.valeur(k++).toString().trimmed();
        for (int i = 0; i < 20; ++i)
            v[Diag1 + i] = q.valeur(k++).toString().trimmed();
        v[Dependance] = q.valeur(k++).toString();
        v[FauteuilR] = q.valeur(k++).toString();
        for (int i = 0; i < 12; ++i)
            v[Tmp1 + i] = QString::number(q.valeur(k++).toInt());
        const int nbActes = q.valeur(k++).toInt();
        const QString actes = q.valeur(k++).toString();
        v[NbActes] = QStringLiteral("%1").arg(nbActes, 2, 10, QLatin1Char('0'));
        const int largeur = nbActes > 0 ? static_cast<int>(actes.size()) / nbActes : 0;
        for (int i = 0; i < nbActes; ++i)
            v[Acte1 + i] = actes.mid(i * largeur, largeur);
        try {
            lignes << ecrire(Format::M04, v);
        } catch (const Erreur&) {
            ++refusees;
        }
    }
    return lignes;
}

void installer(const QString& source, const QString& dossier)
{
    QDir().mkpath(dossier);
    for (const QString& f : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + f, dossier + QLatin1Char('/') + f);
}

double secondes(const QElapsedTimer& chrono)
{
    return static_cast<double>(chrono.nsecsElapsed()) / 1e9;
}

// The least a grouping of the file does: every line read, and written back after a head of 12 characters.
void passeSimple(const QString& entree, const QString& sortie)
{
    QFile in(entree);
    QFile out(sortie);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw Erreur(QStringLiteral("passe simple impossible : %1").arg(sortie));
    while (!in.atEnd()) {
        QByteArray l = in.readLine();
        if (l.endsWith('\n'))
            l.chop(1);
        if (l.endsWith('\r'))
            l.chop(1);
        out.write("0123456789AB");
        out.write(l);
        out.write("\r\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 nbLignes = args.size() > 1 ? args.at(1).toLongLong() : 100000;
    const int essais = args.size() > 2 ? args.at(2).toInt() : 200;
    try {
        QTemporaryDir p;
        Environnement::definirDossierProgramme(p.path());
        const QString ini = Environnement::fichierIni();
        const QString kz34 = p.path() + QStringLiteral("/Groupage/Kz34");
        const QString vide = p.path() + QStringLiteral("/Groupage/Vide");
        installer(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/Kz34"), kz34);
        QDir().mkpath(vide);
        QFile rien(vide + QStringLiteral("/telbun.exe"));
        if (!rien.open(QIODevice::WriteOnly) || rien.write("#!/bin/sh\nexit 0\n") < 0)
            throw Erreur(QStringLiteral("programme vide non écrit"));
        rien.close();
        rien.setPermissions(rien.permissions() | QFileDevice::ExeOwner);
        QDir().mkpath(p.path() + QStringLiteral("/Temp"));
        if (!Module6::EcrireIni(ini, Reglages::Section::kFichiers, Reglages::Cle::kTemp,
                                p.path() + QStringLiteral("/Temp")) ||
            !Module6::EcrireIni(ini, Reglages::Section::kFichiers, Reglages::Cle::kTables2007, kz34))
            throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(ini));

        // 1. A file of synthetic summaries.
        QElapsedTimer chrono;
        chrono.start();
        const QString base = p.path() + QStringLiteral("/Bdio.mdb");
        Schema::creerBaseCourante(base);
        Generateur::Options o;
        o.rhsMax = nbLignes;
        o.patients = static_cast<int>(nbLignes / 4 + 100);
        Generateur::remplir(Base::chaineConnexion(base), o);
        qint64 refusees = 0;
        const QStringList lignes = lignesDe(base, refusees);
        QString fichier = p.path() + QStringLiteral("/envoi.rhs");
        if (!Ansi::ecrireLignes(fichier, lignes))
            throw Erreur(QStringLiteral("fichier non écrit"));
        std::printf("Generated %lld lines (%lld refused by the writer) in %.2f s\n",
                    static_cast<long long>(lignes.size()), static_cast<long long>(refusees), secondes(chrono));

        // Three runs of the file mode, each followed by the reference: the same lines read and written back, each
        // after a head of 12 characters, by a plain pass (what any program grouping the file must at least do),
        // which tells how loaded the machine is in this run. The goal is 200,000 lines a second or more.
        Groupage::Interlocuteur silencieux;
        QString grp, c, g, r;
        int res = -1;
        std::vector<double> fichiers, references;
        for (int essai = 0; essai < 3; ++essai) {
            // The bridge names its copy of the file in place of the file: each run starts from the same one.
            QString entree = fichier;
            chrono.restart();
            res = Module6::ExecuterGroupage(QStringLiteral("2007"), {}, grp, silencieux, entree, 1, 1, c, g, r);
            fichiers.push_back(secondes(chrono));
            chrono.restart();
            passeSimple(fichier, p.path() + QStringLiteral("/simple.grp"));
            references.push_back(secondes(chrono));
        }
        const double tFichier = Mesures::mediane(fichiers);
        const double tReference = Mesures::mediane(references);
        const double n = static_cast<double>(lignes.size());
        const QString quorl = kz34 + QStringLiteral("/Quorl.ini");
        const auto compteur = [&](const char* cle) {
            return Module6::LireIni(quorl, QStringLiteral("Résultats"), QLatin1String(cle)).toStdString();
        };
        std::printf("File mode, %lld lines: %.3f s, median of 3 (%.0f lines/s; goal 200000 or more), result %d, "
                    "NbLus %s NbErrForm %s NbErrBloq %s NbErrNonBloq %s\n",
                    static_cast<long long>(lignes.size()), tFichier, n / tFichier, res, compteur("NbLus").c_str(),
                    compteur("NbErrForm").c_str(), compteur("NbErrBloq").c_str(), compteur("NbErrNonBloq").c_str());
        std::printf("  reference: plain pass over the same lines, %.3f s (%.0f lines/s); ratio %.2f\n", tReference,
                    n / tReference, tFichier / tReference);

        // 2. One line at a time.
        const QString uneLigne = lignes.value(0);
        for (const auto& [nom, dossier] : {std::pair{"stand-in", kz34}, std::pair{"program doing nothing", vide}}) {
            if (!Reglages::definirTables(dossier))
                throw Erreur(QStringLiteral("réglages non écrits dans %1").arg(ini));
            int echecs = 0;
            chrono.restart();
            for (int i = 0; i < essais; ++i) {
                QString f;
                echecs +=
                    Module6::ExecuterGroupage(QStringLiteral("2008"), uneLigne, grp, silencieux, f, 1, 0, c, g, r);
            }
            std::printf("Line mode, %s: %.2f ms per grouping over %d trials (%d failed)\n", nom,
                        secondes(chrono) * 1000.0 / essais, essais, echecs);
        }
        Environnement::definirDossierProgramme({});
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
