// The update archive's entry names: a name accepted leads to a path that stays under the target; any bytes
// checked as an archive are refused or accepted without writing anything.
#include "Archive.h"
#include "Cible.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    static QTemporaryDir cible;
    const QByteArray o = Cible::octets(donnees, taille);
    const QString nom = QString::fromUtf8(o);
    for (const Archive::Mode mode : {Archive::Mode::AvecDossiers, Archive::Mode::SansDossiers}) {
        const Archive::Nom n = Archive::analyserNom(nom, mode);
        if (!n.refus.isEmpty())
            continue;
        // Without folders, a folder entry leads nowhere.
        if (mode == Archive::Mode::SansDossiers && n.dossier) {
            EXIGER(n.chemin.isEmpty());
            continue;
        }
        EXIGER(!n.chemin.isEmpty());
        EXIGER(!n.chemin.startsWith(u'/'));
        EXIGER(!n.chemin.contains(u'\\'));
        EXIGER(!n.chemin.split(u'/').contains(QStringLiteral("..")));
        EXIGER(QDir::cleanPath(cible.path() + u'/' + n.chemin).startsWith(cible.path() + u'/'));
        if (mode == Archive::Mode::SansDossiers)
            EXIGER(!n.chemin.contains(u'/'));
    }
    const Archive::Bilan b =
        Archive::verifierOctets(o, QStringLiteral("maj.cmp"), cible.path(), Archive::Mode::AvecDossiers);
    EXIGER(b.ecrits.isEmpty());
    EXIGER(QDir(cible.path()).isEmpty());
    return 0;
}
