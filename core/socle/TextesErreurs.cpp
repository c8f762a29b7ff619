/*
 * Turns errno values, SQLite result codes and Qt file-device errors into short French causes, then
 * into the descriptions and messages shown to the user. `systeme` maps an errno value and `base`
 * maps a SQLite code; `base` hands a full-disk errno to `systeme` when the engine reports it as an
 * I/O or open failure. `descriptionBase` and `descriptionFichier` make the cause a capitalised
 * sentence and append the engine's or Qt's own text on a new line. `message` puts the error number
 * before the description. No state is kept between calls.
 */
#include "TextesErreurs.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

// SQLite's primary result codes, as its header numbers them; this library does not link the engine.
namespace {
// Compared against the low byte of the code `base` receives, so a primary or an extended code
// matches the same constant.
enum : int {
    kPerm = 3,
    kBusy = 5,
    kLocked = 6,
    kNoMem = 7,
    kReadOnly = 8,
    kIoErr = 10,
    kCorrupt = 11,
    kFull = 13,
    kConstraint = 19,
    kCantOpen = 14,
    kNotADb = 26,
};
} // namespace

namespace TextesErreurs {

QString systeme(int code)
{
    switch (code) {
    // An errno of 0 means no system cause was recorded, so no specific text can be given.
    case 0:
        return QStringLiteral("erreur inconnue");
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
    case EDQUOT:
        return QStringLiteral("quota d'espace disque dépassé");
    case EFBIG:
        return QStringLiteral("fichier trop volumineux pour le disque ou pour la limite fixée");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case EROFS:
        return QStringLiteral("disque en lecture seule");
    case ENOENT:
        return QStringLiteral("dossier ou fichier introuvable");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("le nom désigne un dossier");
    case EEXIST:
        return QStringLiteral("le fichier existe déjà");
    case ENAMETOOLONG:
        return QStringLiteral("nom de fichier trop long");
    case EIO:
        return QStringLiteral("erreur de lecture ou d'écriture sur le disque");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case ENOMEM:
        return QStringLiteral("mémoire insuffisante");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("fichier utilisé par un autre programme");
    case EXDEV:
        return QStringLiteral("le fichier et sa copie ne sont pas sur le même disque");
    case ELOOP:
        return QStringLiteral("trop de liens symboliques dans le chemin");
    case EOPNOTSUPP:
    case ENOSYS:
        return QStringLiteral("opération que ce disque ne permet pas");
    case EMLINK:
        return QStringLiteral("trop de noms pour un même fichier");
    case ENOLCK:
        return QStringLiteral("ce disque ne tient pas de verrou");
    case ESTALE:
        return QStringLiteral("le fichier n'est plus accessible sur le partage réseau (reconnectez le partage)");
    default:
        // Any errno not listed keeps its number, e.g. 9999 gives "erreur système n° 9999".
        return QStringLiteral("erreur système n° %1").arg(code);
    }
}

QString base(int code, int erreurSysteme)
{
    // A negative value is no SQLite result code, so the generic refusal is given without a number.
    if (code < 0)
        return QStringLiteral("la base de données a refusé l'opération");
    // An extended code keeps its primary code in its low 8 bits: 778 = 10 + 3×256, and 778 & 0xFF
    // = 10, which is kIoErr.
    const int primaire = code & 0xFF;
    // The engine calls the failed write of a full disk an I/O error when it grows its journal's index or a file it
    // readies for growth: the system's cause says what the user can do about it.
    if ((primaire == kIoErr || primaire == kCantOpen) &&
        (erreurSysteme == ENOSPC || erreurSysteme == EDQUOT || erreurSysteme == EFBIG))
        return systeme(erreurSysteme);
    // Reached only after the full-disk check above, so an I/O error caused by ENOSPC reads "plus
    // de place sur le disque" rather than a failing disk.
    switch (primaire) {
    case kBusy:
    case kLocked:
        return QStringLiteral("la base est utilisée par un autre programme ; réessayez");
    case kFull:
        return QStringLiteral("plus de place sur le disque");
    case kReadOnly:
    case kPerm:
        return QStringLiteral("la base de données ne peut pas être modifiée (lecture seule ou accès refusé)");
    case kIoErr:
        return QStringLiteral("erreur de lecture ou d'écriture sur le disque");
    case kCorrupt:
    case kNotADb:
        return QStringLiteral("la base de données est endommagée");
    case kCantOpen:
        return QStringLiteral("la base de données ne peut pas être ouverte");
    case kNoMem:
        return QStringLiteral("mémoire insuffisante");
    case kConstraint:
        return QStringLiteral("la base de données a refusé la valeur (déjà enregistrée, ou non admise)");
    default:
        // Shows the full code as received, not the primary byte, so an extended code stays visible
        // for support.
        return QStringLiteral("la base de données a refusé l'opération (erreur n° %1)").arg(code);
    }
}

namespace {

// A cause as a sentence of its own.
QString phrase(const QString& cause)
{
    // An empty cause stays empty rather than becoming ".", and at(0) is never read on an empty
    // string.
    if (cause.isEmpty())
        return cause;
    // "accès refusé" becomes "Accès refusé."; only the first character is raised.
    return cause.at(0).toUpper() + cause.mid(1) + u'.';
}

QString avecOriginal(const QString& cause, const QString& original)
{
    const QString o = original.trimmed();
    // A blank or whitespace-only original adds nothing; otherwise the result is
    // "Cause.\r\n(original)" with the trimmed original.
    return o.isEmpty() ? phrase(cause) : phrase(cause) + QStringLiteral("\r\n(") + o + u')';
}

} // namespace

QString descriptionBase(int code, const QString& original, int erreurSysteme)
{
    return avecOriginal(base(code, erreurSysteme), original);
}

QString causeFichier(const QFileDevice& fichier)
{
    QString cause;
    switch (fichier.error()) {
    case QFileDevice::ResourceError:
        // Qt says so of a full disk and of too many open files alike; its own text tells them apart.
        cause = systeme(fichier.errorString() == QString::fromLocal8Bit(std::strerror(EMFILE)) ? EMFILE : ENOSPC);
        break;
    case QFileDevice::PermissionsError:
        cause = systeme(EACCES);
        break;
    case QFileDevice::OpenError:
        cause = QStringLiteral("le fichier ne peut pas être ouvert");
        break;
    case QFileDevice::ReadError:
        cause = QStringLiteral("le fichier ne peut pas être lu");
        break;
    case QFileDevice::WriteError:
        cause = QStringLiteral("le fichier ne peut pas être écrit");
        break;
    case QFileDevice::RemoveError:
        cause = QStringLiteral("le fichier ne peut pas être supprimé");
        break;
    case QFileDevice::RenameError:
        cause = QStringLiteral("le fichier ne peut pas être renommé");
        break;
    case QFileDevice::CopyError:
        cause = QStringLiteral("le fichier ne peut pas être copié");
        break;
    // Any other value, NoError included, gets this generic cause.
    default:
        cause = QStringLiteral("erreur de fichier");
        break;
    }
    return cause;
}

QString descriptionFichier(const QFileDevice& fichier)
{
    // Qt's own text says more (the system's cause) when it has one; its "Unknown error" says nothing.
    const QString original = fichier.errorString();
    // Only Qt's literal "Unknown error" is dropped, so the user then sees the cause sentence
    // alone.
    return avecOriginal(causeFichier(fichier), original == QLatin1String("Unknown error") ? QString() : original);
}

QString message(const Erreur& e)
{
    // A number of 0 or below gives the description alone, with no "Erreur" line.
    if (e.numero() > 0)
        return QStringLiteral("Erreur %1\r\n%2").arg(e.numero()).arg(e.description());
    return e.description();
}

} // namespace TextesErreurs
