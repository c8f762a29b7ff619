#include "TextesErreurs.h"

#include <cerrno>

// SQLite's primary result codes, as its header numbers them; this library does not link the engine.
namespace {
enum : int {
    kPerm = 3,
    kBusy = 5,
    kLocked = 6,
    kNoMem = 7,
    kReadOnly = 8,
    kIoErr = 10,
    kCorrupt = 11,
    kFull = 13,
    kCantOpen = 14,
    kNotADb = 26,
};
} // namespace

namespace TextesErreurs {

QString systeme(int code)
{
    switch (code) {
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
    default:
        return QStringLiteral("erreur système n° %1").arg(code);
    }
}

QString base(int code)
{
    switch (code & 0xFF) {
    case kBusy:
    case kLocked:
        return QStringLiteral("la base de données est verrouillée par un autre poste ou un autre programme");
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
    default:
        return QStringLiteral("la base de données a refusé l'opération (erreur n° %1)").arg(code);
    }
}

} // namespace TextesErreurs
