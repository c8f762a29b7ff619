#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <sys/stat.h>

#include <vector>

// Archives made by the tests, entry by entry, with the attributes a packager may record.
namespace ZipTest {

struct Entree
{
    enum class Genre { Fichier, Dossier, Lien };
    QByteArray nom;
    QByteArray donnees;
    Genre genre = Genre::Fichier;
    // Unix permission bits (possibly with set-user and sticky bits); -1 records MS-DOS attributes only.
    int droits = -1;
};

inline Entree fichier(const QByteArray& nom, const QByteArray& donnees, int droits = -1)
{
    return {nom, donnees, Entree::Genre::Fichier, droits};
}
inline Entree dossier(const QByteArray& nom)
{
    return {nom, {}, Entree::Genre::Dossier, -1};
}
inline Entree lien(const QByteArray& nom, const QByteArray& cible)
{
    return {nom, cible, Entree::Genre::Lien, 0777};
}

// Writes the archive; entries are stored uncompressed, so that their data can be found and damaged.
[[nodiscard]] inline bool creer(const QString& chemin, const std::vector<Entree>& entrees)
{
    int erreur = 0;
    zip_t* z = zip_open(QFile::encodeName(chemin).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
    if (!z)
        return false;
    for (const Entree& e : entrees) {
        zip_int64_t index = -1;
        if (e.genre == Entree::Genre::Dossier) {
            index = zip_dir_add(z, e.nom.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(z, e.donnees.constData(), e.donnees.size(), 0);
            if (source)
                index = zip_file_add(z, e.nom.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0 && source)
                zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(z);
            return false;
        }
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(z, i, ZIP_CM_STORE, 0);
        if (e.genre == Entree::Genre::Lien)
            zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
        else if (e.droits >= 0)
            zip_file_set_external_attributes(
                z, i, 0, ZIP_OPSYS_UNIX,
                ((e.genre == Entree::Genre::Dossier ? S_IFDIR : S_IFREG) | static_cast<unsigned>(e.droits)) << 16);
        else
            zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_DOS, e.genre == Entree::Genre::Dossier ? 0x10 : 0x20);
    }
    return zip_close(z) == 0;
}

// Changes one byte of the first place the bytes appear in the file.
[[nodiscard]] inline bool endommager(const QString& chemin, const QByteArray& donnees)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray tout = f.readAll();
    const qsizetype i = tout.indexOf(donnees);
    if (i < 0)
        return false;
    tout[i + donnees.size() / 2] = static_cast<char>(tout[i + donnees.size() / 2] ^ 0x55);
    return f.seek(0) && f.write(tout) == tout.size();
}

// Every file, folder and link under the folder, relative, sorted; links are not followed.
inline QStringList contenu(const QString& dossier)
{
    QStringList noms;
    QDirIterator it(dossier, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        noms << QDir(dossier).relativeFilePath(it.next());
    noms.sort();
    return noms;
}

} // namespace ZipTest
