// Build tool: makes an update package (ZIP) of files of a folder, with their paths relative to it and
// their Unix permissions, so that the updater installs them as they are here.
//
//   creer_paquet <archive> <folder> <file or sub-folder>...

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <sys/stat.h>

#include <cstdio>

namespace {

bool ajouter(zip_t* z, const QDir& base, const QString& chemin)
{
    const QFileInfo info(chemin);
    const QByteArray nom = base.relativeFilePath(info.absoluteFilePath()).toUtf8();
    zip_source_t* source = zip_source_file(z, QFile::encodeName(info.absoluteFilePath()).constData(), 0, -1);
    const zip_int64_t index =
        source ? zip_file_add(z, nom.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        if (source)
            zip_source_free(source);
        std::fprintf(stderr, "creer_paquet: %s: %s\n", nom.constData(), zip_strerror(z));
        return false;
    }
    const auto droits = static_cast<zip_uint32_t>(info.permissions() & QFileDevice::ExeOwner ? 0755 : 0644);
    zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, (S_IFREG | droits) << 16);
    // Every entry dated 1 January 1980, the first day a package can hold, whenever its file was built: two builds
    // make the same package byte for byte. The updater dates what it installs by the installation itself.
    constexpr zip_uint16_t premierJour = (0 << 9) | (1 << 5) | 1;
    if (zip_file_set_dostime(z, static_cast<zip_uint64_t>(index), 0, premierJour, 0) != 0) {
        std::fprintf(stderr, "creer_paquet: %s: %s\n", nom.constData(), zip_strerror(z));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: creer_paquet <archive> <folder> <file or sub-folder>...\n");
        return 2;
    }
    const QString archive = QFile::decodeName(argv[1]);
    const QDir base(QFile::decodeName(argv[2]));
    // Written beside and renamed into place, so that a failed run leaves no half-made package.
    const QString provisoire = archive + QStringLiteral(".tmp");
    QFile::remove(provisoire);
    int erreur = 0;
    zip_t* z = zip_open(QFile::encodeName(provisoire).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
    if (!z) {
        std::fprintf(stderr, "creer_paquet: cannot create %s\n", argv[1]);
        return 1;
    }
    bool bon = true;
    for (int i = 3; i < argc && bon; ++i) {
        const QString chemin = base.filePath(QFile::decodeName(argv[i]));
        const QFileInfo info(chemin);
        if (info.isDir()) {
            QDirIterator it(chemin, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            QStringList fichiers;
            while (it.hasNext())
                fichiers << it.next();
            fichiers.sort();
            for (const QString& f : fichiers)
                bon = bon && ajouter(z, base, f);
        } else if (info.isFile()) {
            bon = ajouter(z, base, chemin);
        } else {
            std::fprintf(stderr, "creer_paquet: missing %s\n", QFile::encodeName(chemin).constData());
            bon = false;
        }
    }
    if (!bon) {
        zip_discard(z);
        return 1;
    }
    if (zip_close(z) != 0) {
        std::fprintf(stderr, "creer_paquet: %s\n", zip_strerror(z));
        zip_discard(z);
        return 1;
    }
    if (std::rename(QFile::encodeName(provisoire).constData(), argv[1]) != 0) {
        std::fprintf(stderr, "creer_paquet: cannot rename into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
