// The settings reader and writer on any file: a value written is the value read back (blanks and enclosing
// quotation marks stripped, as the reader always does), and no other key of the file changes.
#include "Ansi.h"
#include "Cible.h"
#include "Ini.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace {

QString lu(const QString& valeur)
{
    const QString v = valeur.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// Every key of the file with the value the reader gives it, sections and keys folded as the reader folds them.
QHash<QString, QString> contenu(const QString& fichier)
{
    QHash<QString, QString> c;
    for (const Module6::SectionIni& s : Module6::LireSectionsIni(fichier)) {
        for (const QString& cle : s.cles)
            c.insert(s.nom.toCaseFolded() + QChar(0) + cle.toCaseFolded(), Module6::LireIni(fichier, s.nom, cle));
    }
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    static QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("Vantor.ini"));
    const QList<QByteArray> p = Cible::parties(Cible::octets(donnees, taille), 4);
    {
        QFile f(fichier);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(p[0]) != p[0].size())
            std::abort();
    }
    const QString section = Ansi::decoder(p[1]);
    const QString cle = Ansi::decoder(p[2]);
    const QString valeur = Ansi::decoder(p[3]);
    QHash<QString, QString> avant = contenu(fichier);
    if (!Module6::EcrireIni(fichier, section, cle, valeur))
        return 0;
    EXIGER(Module6::LireIni(fichier, section, cle) == lu(valeur));
    QHash<QString, QString> apres = contenu(fichier);
    const QString ecrite = section.trimmed().toCaseFolded() + QChar(0) + cle.trimmed().toCaseFolded();
    avant.remove(ecrite);
    apres.remove(ecrite);
    EXIGER(avant == apres);
    return 0;
}
