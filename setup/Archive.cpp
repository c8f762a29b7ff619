#include "Archive.h"

#include "TextesErreurs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Beyond this many entry lines in a report, the rest of one archive's refusals are only counted.
constexpr int lignesParArchive = 10;

struct FermerZip
{
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, FermerZip>;

struct FermerEntree
{
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool prefixeLecteur(const QString& n)
{
    return n.size() >= 2 && n.at(1) == QLatin1Char(':') && n.at(0).isLetter() && n.at(0).unicode() < 0x80;
}

QString texteErreur(int erreur)
{
    return TextesErreurs::systeme(erreur);
}

// Where the entries of one archive go on disk. Existing folders and files are found whatever the case
// of their names, names the archive adds are kept consistent among its own entries, and no existing
// folder is followed out of the target.
class Plan
{
public:
    explicit Plan(const QString& racine)
        : m_racine(QDir::cleanPath(racine)), m_canonique(QFileInfo(racine).canonicalFilePath())
    {
    }

    [[nodiscard]] bool racineExiste() const { return !m_canonique.isEmpty() && QFileInfo(m_canonique).isDir(); }

    [[nodiscard]] bool dansLaRacine(const QString& canonique) const
    {
        if (canonique.isEmpty())
            return false;
        if (canonique == m_canonique)
            return true;
        const QString prefixe = m_canonique.endsWith(QLatin1Char('/')) ? m_canonique : m_canonique + QLatin1Char('/');
        return canonique.startsWith(prefixe);
    }

    // The path on disk for these parts under the target, or a reason to refuse them.
    [[nodiscard]] QString resoudre(const QStringList& parties, bool dossier, QString& destination)
    {
        QString courant = m_racine;
        bool surDisque = true;
        for (qsizetype i = 0; i < parties.size(); ++i) {
            const bool dernier = i == parties.size() - 1;
            const bool commeDossier = !dernier || dossier;
            const QString& partie = parties.at(i);
            if (surDisque) {
                const QString nom = nomSurDisque(courant, partie);
                if (!nom.isEmpty()) {
                    courant = courant == QLatin1String("/") ? QLatin1Char('/') + nom : courant + QLatin1Char('/') + nom;
                    const QFileInfo info(courant);
                    if (commeDossier) {
                        const bool dedans = dansLaRacine(info.canonicalFilePath());
                        if (info.isSymLink() && !dedans)
                            return QStringLiteral("passe par un lien qui sort du dossier");
                        if (!info.isDir())
                            return QStringLiteral("un fichier porte le nom d'un de ses dossiers");
                        if (!dedans)
                            return QStringLiteral("passe par un lien qui sort du dossier");
                    } else if (info.isDir() && !info.isSymLink()) {
                        return QStringLiteral("un dossier porte ce nom");
                    }
                    continue;
                }
                surDisque = false;
            }
            QString chemin =
                courant == QLatin1String("/") ? QLatin1Char('/') + partie : courant + QLatin1Char('/') + partie;
            const QString cle = chemin.toCaseFolded();
            const auto prevu = m_prevus.constFind(cle);
            if (prevu != m_prevus.cend()) {
                if (prevu->dossier != commeDossier)
                    return QStringLiteral("un fichier et un dossier portent le même nom");
                chemin = prevu->chemin;
            } else {
                m_prevus.insert(cle, Prevu{chemin, commeDossier});
            }
            courant = chemin;
        }
        destination = courant;
        return {};
    }

private:
    struct Prevu
    {
        QString chemin;
        bool dossier = false;
    };

    // The name of an existing entry of the folder matching this one, the exact one first; "" when none.
    QString nomSurDisque(const QString& parent, const QString& nom)
    {
        const QFileInfo exact(parent + QLatin1Char('/') + nom);
        if (exact.exists() || exact.isSymLink())
            return nom;
        auto liste = m_listes.find(parent);
        if (liste == m_listes.end()) {
            QHash<QString, QString> noms;
            const QStringList entrees = QDir(parent).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& e : entrees) {
                const QString cle = e.toCaseFolded();
                if (!noms.contains(cle))
                    noms.insert(cle, e);
            }
            liste = m_listes.insert(parent, noms);
        }
        return liste->value(nom.toCaseFolded());
    }

    QString m_racine;
    QString m_canonique;
    QHash<QString, QHash<QString, QString>> m_listes;
    QHash<QString, Prevu> m_prevus;
};

struct Entree
{
    zip_uint64_t index = 0;
    QString nom;
    bool dossier = false;
    // Permission bits recorded by a Unix archiver, -1 when the archive has none; they only say whether the file
    // is executable.
    int droits = -1;
    QString destination;
};

// One archive being checked, then written.
class Extraction
{
public:
    Extraction(QString nomArchive, const QString& cible, Archive::Mode mode, const QString& sousDossier)
        : m_nomArchive(std::move(nomArchive)), m_mode(mode), m_plan(cible)
    {
        m_sousDossier = sousDossier.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        m_bilan.dossier = QDir::cleanPath(cible);
        if (!m_plan.racineExiste()) {
            echec(QStringLiteral("%1 : dossier de destination introuvable : %2").arg(m_nomArchive, cible));
            return;
        }
        if (!m_sousDossier.isEmpty()) {
            QString dossier;
            const QString refus = m_plan.resoudre(m_sousDossier, true, dossier);
            if (!refus.isEmpty())
                echec(QStringLiteral("%1 : dossier « %2 » refusé (%3)").arg(m_nomArchive, sousDossier, refus));
            else
                m_bilan.dossier = dossier;
        }
    }

    void ouvrirFichier(const QString& archive)
    {
        if (!m_bilan.echecs.isEmpty())
            return;
        if (!QFileInfo(archive).isFile()) {
            echec(QStringLiteral("%1 : archive introuvable").arg(m_nomArchive));
            return;
        }
        m_chemin = QFile::encodeName(archive);
        int erreur = 0;
        m_zip.reset(zip_open(m_chemin.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &erreur));
        if (!m_zip)
            echec(QStringLiteral("%1 : archive illisible ou endommagée").arg(m_nomArchive));
    }

    void ouvrirOctets(const QByteArray& octets)
    {
        if (!m_bilan.echecs.isEmpty())
            return;
        m_octets = octets;
        zip_error_t erreur;
        zip_error_init(&erreur);
        zip_source_t* source =
            zip_source_buffer_create(m_octets.constData(), static_cast<zip_uint64_t>(m_octets.size()), 0, &erreur);
        if (source)
            m_zip.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &erreur));
        if (source && !m_zip)
            zip_source_free(source);
        zip_error_fini(&erreur);
        if (!m_zip)
            echec(QStringLiteral("%1 : archive illisible ou endommagée").arg(m_nomArchive));
    }

    // Every entry: its name, its type and its data read to the end.
    void verifier()
    {
        if (!m_zip)
            return;
        const zip_int64_t nombre = zip_get_num_entries(m_zip.get(), 0);
        if (nombre < 0) {
            echec(QStringLiteral("%1 : archive illisible ou endommagée").arg(m_nomArchive));
            return;
        }
        for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(nombre); ++i)
            verifierEntree(i);
        if (m_refusees > lignesParArchive)
            echec(QStringLiteral("%1 : … et %2 autres entrées refusées")
                      .arg(m_nomArchive)
                      .arg(m_refusees - lignesParArchive));
        if (!m_bilan.echecs.isEmpty())
            echec(QStringLiteral("%1 : rien n'a été installé").arg(m_nomArchive));
    }

    void ecrire()
    {
        if (!m_zip || !m_bilan.echecs.isEmpty())
            return;
        std::vector<std::pair<QString, QString>> prets; // temporary name, destination
        bool bon = true;
        for (const Entree& e : m_entrees) {
            const QString dossier = e.dossier ? e.destination : QFileInfo(e.destination).path();
            if (!creerDossier(dossier)) {
                bon = false;
                break;
            }
            if (e.dossier)
                continue;
            const QString temporaire = ecrireTemporaire(e);
            if (temporaire.isEmpty()) {
                bon = false;
                break;
            }
            prets.emplace_back(temporaire, e.destination);
        }
        if (!bon) {
            for (const auto& p : prets)
                QFile::remove(p.first);
            for (auto d = m_crees.crbegin(); d != m_crees.crend(); ++d)
                QDir().rmdir(*d);
            echec(QStringLiteral("%1 : rien n'a été installé").arg(m_nomArchive));
            return;
        }
        for (const auto& [temporaire, destination] : prets) {
            if (::rename(QFile::encodeName(temporaire).constData(), QFile::encodeName(destination).constData()) != 0) {
                const int erreur = errno;
                QFile::remove(temporaire);
                echec(QStringLiteral("%1 : écriture impossible de %2 (%3)")
                          .arg(m_nomArchive, destination, texteErreur(erreur)));
                continue;
            }
            if (!m_bilan.ecrits.contains(destination))
                m_bilan.ecrits << destination;
        }
    }

    [[nodiscard]] Archive::Bilan bilan() const { return m_bilan; }

private:
    void echec(const QString& texte) { m_bilan.echecs << texte; }

    void refuser(const QString& nom, const QString& raison)
    {
        signaler(QStringLiteral("%1 : entrée « %2 » refusée (%3)").arg(m_nomArchive, nom, raison));
    }

    void signaler(const QString& texte)
    {
        if (++m_refusees <= lignesParArchive)
            echec(texte);
    }

    void verifierEntree(zip_uint64_t index)
    {
        const char* brut = zip_get_name(m_zip.get(), index, ZIP_FL_ENC_GUESS);
        if (!brut) {
            refuser(QStringLiteral("n° %1").arg(index + 1), QStringLiteral("nom illisible"));
            return;
        }
        Entree e;
        e.index = index;
        e.nom = QString::fromUtf8(brut);

        zip_uint8_t systeme = 0;
        zip_uint32_t attributs = 0;
        if (zip_file_get_external_attributes(m_zip.get(), index, 0, &systeme, &attributs) == 0 &&
            systeme == ZIP_OPSYS_UNIX) {
            const mode_t modeUnix = static_cast<mode_t>(attributs >> 16);
            const mode_t type = modeUnix & S_IFMT;
            if (type == S_IFLNK) {
                refuser(e.nom, QStringLiteral("lien symbolique"));
                return;
            }
            if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                refuser(e.nom, QStringLiteral("fichier spécial"));
                return;
            }
            e.dossier = type == S_IFDIR;
            if ((modeUnix & 0777) != 0)
                e.droits = static_cast<int>(modeUnix & 0777);
        }

        const Archive::Nom nom = Archive::analyserNom(e.nom, m_mode);
        if (!nom.refus.isEmpty()) {
            refuser(e.nom, nom.refus);
            return;
        }
        e.dossier = e.dossier || nom.dossier;

        if (!lireJusquauBout(index)) {
            signaler(QStringLiteral("%1 : entrée « %2 » endommagée").arg(m_nomArchive, e.nom));
            return;
        }

        // Folders of an archive extracted without them are dropped.
        if (nom.chemin.isEmpty() || (e.dossier && m_mode == Archive::Mode::SansDossiers))
            return;
        const QString refus =
            m_plan.resoudre(m_sousDossier + nom.chemin.split(QLatin1Char('/')), e.dossier, e.destination);
        if (!refus.isEmpty()) {
            refuser(e.nom, refus);
            return;
        }
        m_entrees.push_back(e);
    }

    // Reads the entry to its end, so that its checksum is tested.
    bool lireJusquauBout(zip_uint64_t index) { return copier(index, nullptr) == Copie::Faite; }

    enum class Copie { Faite, Illisible, NonEcrite };

    // Reads the entry to its end, writing its data to the file when one is given.
    Copie copier(zip_uint64_t index, QFile* sortie)
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip.get(), index, 0, &stat) != 0)
            return Copie::Illisible;
        std::unique_ptr<zip_file_t, FermerEntree> entree(zip_fopen_index(m_zip.get(), index, 0));
        if (!entree)
            return Copie::Illisible;
        std::vector<char> tampon(1 << 16);
        zip_uint64_t total = 0;
        for (;;) {
            const zip_int64_t lus = zip_fread(entree.get(), tampon.data(), tampon.size());
            if (lus < 0)
                return Copie::Illisible;
            if (lus == 0)
                break;
            total += static_cast<zip_uint64_t>(lus);
            if (sortie && sortie->write(tampon.data(), lus) != lus)
                return Copie::NonEcrite;
        }
        if ((stat.valid & ZIP_STAT_SIZE) && total != stat.size)
            return Copie::Illisible;
        return zip_fclose(entree.release()) == 0 ? Copie::Faite : Copie::Illisible;
    }

    // Creates the missing folders of the path, each checked to lie in the target once made.
    bool creerDossier(const QString& dossier)
    {
        QStringList manquants;
        QString d = dossier;
        while (!QFileInfo(d).exists() && !QFileInfo(d).isSymLink()) {
            manquants.prepend(d);
            const QString parent = QFileInfo(d).path();
            if (parent == d)
                break;
            d = parent;
        }
        for (const QString& m : manquants) {
            if (!m_plan.dansLaRacine(QFileInfo(QFileInfo(m).path()).canonicalFilePath())) {
                echec(QStringLiteral("%1 : le dossier %2 sort du dossier de destination").arg(m_nomArchive, m));
                return false;
            }
            if (!QDir().mkdir(m)) {
                echec(QStringLiteral("%1 : création impossible du dossier %2").arg(m_nomArchive, m));
                return false;
            }
            m_crees << m;
        }
        if (!m_plan.dansLaRacine(QFileInfo(dossier).canonicalFilePath())) {
            echec(QStringLiteral("%1 : le dossier %2 sort du dossier de destination").arg(m_nomArchive, dossier));
            return false;
        }
        return true;
    }

    // Writes the entry beside its destination; the temporary file's name, or "" on failure.
    QString ecrireTemporaire(const Entree& e)
    {
        const QFileInfo info(e.destination);
        QTemporaryFile fichier(info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        fichier.setAutoRemove(false);
        if (!fichier.open()) {
            echec(QStringLiteral("%1 : écriture impossible de %2 (%3)")
                      .arg(m_nomArchive, e.destination, TextesErreurs::causeFichier(fichier)));
            return {};
        }
        const QString nom = fichier.fileName();
        // Whatever the package recorded, an installed file is the program's: only its owner writes it, and it
        // never runs as someone else. An executable is one by the package's bits, or else by the file it replaces.
        bool executable = false;
        struct stat existant;
        if (e.droits >= 0)
            executable = (e.droits & 0111) != 0;
        else if (::lstat(QFile::encodeName(e.destination).constData(), &existant) == 0 && S_ISREG(existant.st_mode))
            executable = (existant.st_mode & 0111) != 0;
        const mode_t droits = executable ? 0755 : 0644;

        const Copie copie = copier(e.index, &fichier);
        bool bon = copie == Copie::Faite;
        if (copie == Copie::Illisible)
            echec(QStringLiteral("%1 : entrée « %2 » endommagée").arg(m_nomArchive, e.nom));
        else if (copie == Copie::NonEcrite)
            echec(QStringLiteral("%1 : écriture impossible de %2 (%3)")
                      .arg(m_nomArchive, e.destination, TextesErreurs::causeFichier(fichier)));
        else if (!fichier.flush() || ::fsync(fichier.handle()) != 0 || ::fchmod(fichier.handle(), droits) != 0) {
            echec(QStringLiteral("%1 : écriture impossible de %2 (%3)")
                      .arg(m_nomArchive, e.destination, texteErreur(errno)));
            bon = false;
        }
        fichier.close();
        if (!bon) {
            QFile::remove(nom);
            return {};
        }
        return nom;
    }

    QString m_nomArchive;
    Archive::Mode m_mode;
    Plan m_plan;
    QStringList m_sousDossier;
    QByteArray m_chemin;
    QByteArray m_octets;
    Zip m_zip;
    std::vector<Entree> m_entrees;
    QStringList m_crees;
    int m_refusees = 0;
    Archive::Bilan m_bilan;
};

} // namespace

namespace Archive {

Nom analyserNom(const QString& brut, Mode mode)
{
    Nom r;
    QString n = brut;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QChar c : n) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            r.refus = QStringLiteral("caractère de contrôle dans le nom");
            return r;
        }
    }
    r.dossier = n.endsWith(QLatin1Char('/'));
    const QStringList parties = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (mode == Mode::AvecDossiers) {
        if (n.startsWith(QLatin1Char('/'))) {
            r.refus = QStringLiteral("chemin absolu");
            return r;
        }
        if (prefixeLecteur(n)) {
            r.refus = QStringLiteral("lecteur indiqué");
            return r;
        }
        QStringList gardees;
        for (const QString& p : parties) {
            if (p == QLatin1String("..")) {
                r.refus = QStringLiteral("remonte hors du dossier");
                return r;
            }
            if (p != QLatin1String("."))
                gardees << p;
        }
        if (gardees.isEmpty()) {
            r.refus = QStringLiteral("nom vide");
            return r;
        }
        r.chemin = gardees.join(QLatin1Char('/'));
        return r;
    }
    if (r.dossier)
        return r;
    if (parties.isEmpty()) {
        r.refus = QStringLiteral("nom vide");
        return r;
    }
    const QString& base = parties.last();
    if (base == QLatin1String(".") || base == QLatin1String("..")) {
        r.refus = QStringLiteral("nom vide");
        return r;
    }
    if (prefixeLecteur(base)) {
        r.refus = QStringLiteral("lecteur indiqué");
        return r;
    }
    r.chemin = base;
    return r;
}

Bilan verifier(const QString& archive, const QString& cible, Mode mode, const QString& sousDossier)
{
    Extraction x(QFileInfo(archive).fileName(), cible, mode, sousDossier);
    x.ouvrirFichier(archive);
    x.verifier();
    return x.bilan();
}

Bilan extraire(const QString& archive, const QString& cible, Mode mode, const QString& sousDossier)
{
    Extraction x(QFileInfo(archive).fileName(), cible, mode, sousDossier);
    x.ouvrirFichier(archive);
    x.verifier();
    x.ecrire();
    return x.bilan();
}

Bilan verifierOctets(const QByteArray& octets, const QString& nomArchive, const QString& cible, Mode mode,
                     const QString& sousDossier)
{
    Extraction x(nomArchive, cible, mode, sousDossier);
    x.ouvrirOctets(octets);
    x.verifier();
    return x.bilan();
}

} // namespace Archive
