/*
 * Qt Test cases for Module6's INI functions: reading one value, writing one or several values,
 * reading one section as index lists and listing all sections with their keys. Each case writes
 * raw bytes and calls the function, so blanks, case, CRLF or LF line ends and single-byte
 * Windows-1252 text are checked exactly against the bytes on disk. Every write is read back with
 * LireIni, and a grouped write must give the same bytes as the same writes made one at a time. All
 * functions share one temporary folder that lives as long as the test object, so cases overwrite
 * or remove their file first.
 */
#include "Ansi.h"
#include "Environnement.h"
#include "Ini.h"

#include "OutilsTest.h"
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

namespace {

} // namespace

class TestIni : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // m_dir is created once with the object; init() only checks it before each case.
    void init() { QVERIFY(m_dir.isValid()); }

    void lecture_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("attendu");

        // A comment line, CRLF lines with blanks around keys and values, a double-quoted value, an
        // empty value and a single-quoted value. Then an [Autres] section with LF-only line ends
        // and the bytes \xe9\x80, which are read back as "é€".
        const QByteArray base = "; commentaire\r\n[Fichiers]\r\nBase = /p/Bd/Bdio.mdb \r\n  Cim=\"/p/Bd/Cim.mde\"\r\n"
                                "Vide=\r\nBlancs=  abc  \r\nQuote='x y'\r\n[Autres]\nMotDePasse_Bases=s\xe9\x80\n";
        // The blank after the path is trimmed from the value.
        QTest::newRow("valeur_simple_blancs_autour") << base << "Fichiers"
                                                     << "Base"
                                                     << "/p/Bd/Bdio.mdb";
        // Section and key match whatever their case; the blanks before "Cim" and the double quotes
        // are removed.
        QTest::newRow("casse_section_et_cle") << base << "FICHIERS"
                                              << "cim"
                                              << "/p/Bd/Cim.mde";
        // As the writer takes it.
        QTest::newRow("blancs_autour_de_la_section") << base << " Fichiers "
                                                     << "Base"
                                                     << "/p/Bd/Bdio.mdb";
        QTest::newRow("guillemets_simples") << base << "fichiers"
                                            << "quote"
                                            << "x y";
        QTest::newRow("blancs_retires") << base << "Fichiers"
                                        << "Blancs"
                                        << "abc";
        // An empty value, a missing key, a missing section and a key found only in another section
        // all give an empty string, so a caller cannot tell them apart.
        QTest::newRow("valeur_vide") << base << "Fichiers"
                                     << "Vide"
                                     << "";
        QTest::newRow("cle_absente") << base << "Fichiers"
                                     << "Sql"
                                     << "";
        QTest::newRow("section_absente") << base << "MAJ"
                                         << "Recod"
                                         << "";
        QTest::newRow("cle_d_une_autre_section") << base << "Autres"
                                                 << "Base"
                                                 << "";
        QTest::newRow("lf_seul_et_octets_1252") << base << "Autres"
                                                << "MotDePasse_Bases" << QString::fromUtf8("sé€");
        QString longue(600, QLatin1Char('x'));
        // A 600-character value is returned whole.
        QTest::newRow("valeur_longue_non_coupee") << QByteArray("[A]\r\nK=" + longue.toLatin1() + "\r\n") << "A"
                                                  << "K" << longue;
    }

    void lecture()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(QString, section);
        QFETCH(QString, cle);
        QFETCH(QString, attendu);
        const QString chemin = m_dir.filePath("Vantor.ini");
        QVERIFY(OutilsTest::ecrireOctets(chemin, contenu));
        QCOMPARE(Module6::LireIni(chemin, section, cle), attendu);
    }

    void fichierAbsentEtCasseDuNom()
    {
        // A missing file gives an empty QString.
        QCOMPARE(Module6::LireIni(m_dir.filePath("absent.ini"), "A", "B"), QString());
        QVERIFY(OutilsTest::ecrireOctets(m_dir.filePath("cfg_mvt.ini"), "[TypeActivite]\r\n1=Compl\xe8te\r\n"));
        // The file is found though its name differs in case, and the section also matches in
        // another case.
        QCOMPARE(Module6::LireIni(m_dir.filePath("Cfg_Mvt.ini"), "Typeactivite", "1"), QString::fromUtf8("Complète"));
    }

    void ecriture_data()
    {
        QTest::addColumn<QByteArray>("avant");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("apres");

        // [Fichiers] uses CRLF and ends with a blank line; [Variables] uses LF; a comment opens
        // the file.
        const QByteArray avant = "; garde\r\n[Fichiers]\r\nBase=a\r\nCim=b\r\n\r\n[Variables]\nX=1\n";
        // The key is replaced in place and takes the caller's spelling "CIM". Every other line,
        // the blank one included, keeps its bytes.
        QTest::newRow("remplacement_en_place") << avant << "fichiers"
                                               << "CIM"
                                               << "c" << true
                                               << QByteArray("; garde\r\n[Fichiers]\r\nBase=a\r\nCIM=c\r\n\r\n"
                                                             "[Variables]\nX=1\n");
        // A new key goes after the section's last key, before the blank line.
        QTest::newRow("cle_ajoutee_en_fin_de_section")
            << avant << "Fichiers"
            << "Temp"
            << "/t" << true
            << QByteArray("; garde\r\n[Fichiers]\r\nBase=a\r\nCim=b\r\nTemp=/t\r\n\r\n[Variables]\nX=1\n");
        // A missing section is appended at the end of the file with CRLF lines.
        QTest::newRow("section_creee") << avant << "MAJ"
                                       << "Recod"
                                       << "1" << true << QByteArray(avant + "[MAJ]\r\nRecod=1\r\n");
        // In an LF section the replaced line keeps LF, and the key takes the caller's lower case.
        QTest::newRow("lf_garde_dans_la_section_lf") << avant << "Variables"
                                                     << "x"
                                                     << "0" << true
                                                     << QByteArray("; garde\r\n[Fichiers]\r\nBase=a\r\nCim=b\r\n\r\n"
                                                                   "[Variables]\nx=0\n");
        // With no file, one is created. "é" and "€" are written as the single bytes \xe9 and \x80.
        QTest::newRow("fichier_cree") << QByteArray() << "Etablissement"
                                      << "Etab_Nom" << QString::fromUtf8("Clinique é€") << true
                                      << QByteArray("[Etablissement]\r\nEtab_Nom=Clinique \xe9\x80\r\n");
        // A CR or LF in the value would start a new line, so the write is refused: false is
        // returned and the file keeps its bytes.
        QTest::newRow("fin_de_ligne_refusee") << avant << "Fichiers"
                                              << "Base"
                                              << "a\r\n[Autre]" << false << avant;
        QTest::newRow("lf_refuse") << avant << "Fichiers"
                                   << "Base"
                                   << "a\nInjecte=1" << false << avant;
        // Read back as a section header or a comment, such a key would hide the section after it.
        QTest::newRow("cle_en_tete_de_section_refusee") << QByteArray("[A]\r\n[B]\r\nK=1\r\n") << "A"
                                                        << "[B]"
                                                        << "x" << false << QByteArray("[A]\r\n[B]\r\nK=1\r\n");
        // Blanks followed by ";" would make the key a comment line when read back.
        QTest::newRow("cle_en_commentaire_refusee") << avant << "Fichiers"
                                                    << " ;Base"
                                                    << "x" << false << avant;
        // Characters that have no byte in the code page refuse the whole value.
        QTest::newRow("caractere_hors_page_refuse") << avant << "Fichiers"
                                                    << "Base" << QString::fromUtf8("Œuvre ✓") << false << avant;
    }

    void ecriture()
    {
        QFETCH(QByteArray, avant);
        QFETCH(QString, section);
        QFETCH(QString, cle);
        QFETCH(QString, valeur);
        QFETCH(bool, ok);
        QFETCH(QByteArray, apres);
        const QString chemin = m_dir.filePath("Vantor.ini");
        // The folder is shared, so the previous row's file is removed; "fichier_cree" needs no
        // file at the start.
        QFile::remove(chemin);
        if (!avant.isEmpty())
            QVERIFY(OutilsTest::ecrireOctets(chemin, avant));
        QCOMPARE(Module6::EcrireIni(chemin, section, cle, valeur), ok);
        QCOMPARE(OutilsTest::lireOctets(chemin), apres);
        if (ok)
            QCOMPARE(Module6::LireIni(chemin, section, cle), valeur);
    }

    // Several values written at once leave the file as writing them one after the other does: keys replaced in place
    // or added at the end of their section, a section created then written to again, a refused value skipped while the
    // others are written, and false for it. None writable: nothing written.
    void ecritureGroupee_data()
    {
        QTest::addColumn<QList<QStringList>>("valeurs");
        QTest::addColumn<bool>("ok");
        // Section names in mixed case. MAJ is created by one value, then written to again as
        // "maj".
        QTest::newRow("toutes") << QList<QStringList>{{"fichiers", "CIM", "c"},   {"MAJ", "Recod", "1"},
                                                      {"Fichiers", "Temp", "/t"}, {"maj", "Log", "2"},
                                                      {"Variables", "x", "0"},    {"Fichiers", "Base", "z"}}
                                << true;
        // The first and last values are refused and the middle two are written, so the result is
        // false.
        QTest::newRow("une_refusee") << QList<QStringList>{{"Fichiers", "Base", "a\r\n[Autre]"},
                                                           {"Fichiers", "Temp", "/t"},
                                                           {"Etablissement", "Etab_Nom", "Clinique \u00e9\u20ac"},
                                                           {"Fichiers", "Cim", "\u0152uvre \u2713"}}
                                     << false;
        // Both values are refused, so the file must be left exactly as it was.
        QTest::newRow("toutes_refusees") << QList<QStringList>{{"Fichiers", "Base", "a\nX=1"}, {"A", "[B]", "x"}}
                                         << false;
    }

    void ecritureGroupee()
    {
        QFETCH(QList<QStringList>, valeurs);
        QFETCH(bool, ok);
        const QByteArray avant = "; garde\r\n[Fichiers]\r\nBase=a\r\nCim=b\r\n\r\n[Variables]\nX=1\n";
        const QString uneAUne = m_dir.filePath("UneAUne.ini");
        const QString ensemble = m_dir.filePath("Ensemble.ini");
        QVERIFY(OutilsTest::ecrireOctets(uneAUne, avant));
        QVERIFY(OutilsTest::ecrireOctets(ensemble, avant));
        QList<Module6::ValeurIni> liste;
        bool toutes = true;
        for (const QStringList& v : valeurs) {
            // EcrireIni is on the left of &&, so every value is written one at a time even after a
            // refusal, making the reference file.
            toutes = Module6::EcrireIni(uneAUne, v[0], v[1], v[2]) && toutes;
            liste.append({v[0], v[1], v[2]});
        }
        QCOMPARE(toutes, ok);
        QCOMPARE(Module6::EcrireIni(ensemble, liste), ok);
        // The files are compared byte for byte, so order, case and line ends must match as well.
        QCOMPARE(OutilsTest::lireOctets(ensemble), OutilsTest::lireOctets(uneAUne));
    }

    void ecritureSurFichierEnLectureSeule()
    {
        const QString chemin = m_dir.filePath("Vantor.ini");
        QVERIFY(OutilsTest::ecrireOctets(chemin, "[MAJ]\r\nLog=2.5\r\n"));
        // With the file read-only for its owner, EcrireIni returns false and the bytes stay as
        // they were.
        QFile::setPermissions(chemin, QFileDevice::ReadOwner);
        QVERIFY(!Module6::EcrireIni(chemin, "MAJ", "Log", "24"));
        QCOMPARE(OutilsTest::lireOctets(chemin), QByteArray("[MAJ]\r\nLog=2.5\r\n"));
    }

    void section_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("cles");
        QTest::addColumn<QStringList>("valeurs");
        // The section holds a comment line and a value with blanks, followed by another section
        // whose keys must not be read.
        const QByteArray cfg = "[ModeSortie]\r\n1=Un\r\n2=Deux\r\n; note\r\n5= Cinq \r\n[Autre]\r\n9=Neuf\r\n";
        // Both lists start with an empty entry at index 0, so keys and values are found from index
        // 1; " Cinq " is trimmed.
        QTest::newRow("trois_cles_index_0_vide")
            << cfg << "modesortie" << QStringList{"", "1", "2", "5"} << QStringList{"", "Un", "Deux", "Cinq"};
        // A missing or empty section still gives the one empty entry at index 0.
        QTest::newRow("section_absente") << cfg << "Destination" << QStringList{""} << QStringList{""};
        QTest::newRow("section_vide") << QByteArray("[Destination]\r\n[Autre]\r\n") << "Destination" << QStringList{""}
                                      << QStringList{""};
    }

    void section()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(QString, section);
        QFETCH(QStringList, cles);
        QFETCH(QStringList, valeurs);
        const QString chemin = m_dir.filePath("Cfg_Mvt.ini");
        QVERIFY(OutilsTest::ecrireOctets(chemin, contenu));
        // The lists are filled beforehand, which shows that the call replaces their content rather
        // than appending to it.
        QStringList c{"restes"}, v{"restes"};
        Module6::LireSectionIni(section, c, v, chemin);
        QCOMPARE(c, cles);
        QCOMPARE(v, valeurs);
    }

    void sections_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QStringList>("attendu");
        // A key before any section, a commented key and a key with an empty name are not listed. A
        // section with no key is listed with an empty key list.
        QTest::newRow("ordre_du_fichier_et_section_sans_cle")
            << QByteArray("Orpheline=1\r\n[Fichiers]\r\nBase=a\r\n; Cim=b\r\n=sans nom\r\n[Bases]\r\n[MAJ]\nLog=2.5\n")
            << QStringList{"Fichiers:Base", "Bases:", "MAJ:Log"};
        // LireIni reads the first occurrence: a section or key met again is the same one.
        QTest::newRow("repetitions_en_une_seule")
            << QByteArray("[Bases]\r\n1=a\r\nUn=b\r\nun=c\r\n[Autre]\r\nX=1\r\n[BASES]\r\n2=d\r\n")
            << QStringList{"Bases:1,Un", "Autre:X"};
        // An empty file gives no section.
        QTest::newRow("fichier_vide") << QByteArray() << QStringList{};
    }

    void sections()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(QStringList, attendu);
        const QString chemin = m_dir.filePath("Vantor.ini");
        QVERIFY(OutilsTest::ecrireOctets(chemin, contenu));
        QStringList vus;
        for (const Module6::SectionIni& s : Module6::LireSectionsIni(chemin))
            vus << s.nom + u':' + s.cles.join(u',');
        QCOMPARE(vus, attendu);
    }

    // Names far beyond what a fixed buffer of the profile functions held are all read, whole.
    void sectionsLongues()
    {
        const QString chemin = m_dir.filePath("Vantor.ini");
        QByteArray contenu;
        QStringList attendu;
        // 40 sections of 40 keys. Names are 49 or 50 characters and keys 35 or 36, making 1600
        // keys in all.
        for (int s = 0; s < 40; ++s) {
            const QByteArray nom = "Section_" + QByteArray::number(s) + QByteArray(40, 'x');
            contenu += '[' + nom + "]\r\n";
            QStringList cles;
            for (int k = 0; k < 40; ++k) {
                const QByteArray cle = "Cle_" + QByteArray::number(k) + QByteArray(30, 'y');
                contenu += cle + "=v\r\n";
                cles << QString::fromLatin1(cle);
            }
            attendu << QString::fromLatin1(nom) + u':' + cles.join(u',');
        }
        QVERIFY(OutilsTest::ecrireOctets(chemin, contenu));
        QStringList vus;
        for (const Module6::SectionIni& s : Module6::LireSectionsIni(chemin))
            vus << s.nom + u':' + s.cles.join(u',');
        QCOMPARE(vus, attendu);
        // A missing file gives an empty list.
        QVERIFY(Module6::LireSectionsIni(m_dir.filePath("absent.ini")).isEmpty());
    }

private:
    // One folder for all of this class's functions, unlike the per-case folders of the other test
    // classes.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
