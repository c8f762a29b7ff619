// The journal of a set of files, read back at start: any bytes are read or refused without failing; a journal read
// and not refused names only clean absolute targets, each once, with second and work names beside their own target,
// no name holding a zero byte; what it names is what a damaged journal would still hold back; and written again it
// reads back the same.
// An entry of the register of work names is read or refused alike, and written again gives the same bytes.
#include "Cible.h"
#include "JournalLot.h"
#include "RegistreTravail.h"

#include <QDir>
#include <QFile>

namespace {

bool memes(const JournalLot::Pas& a, const JournalLot::Pas& b)
{
    return a.retrait == b.retrait && a.existait == b.existait && a.cible == b.cible && a.ancien == b.ancien &&
           a.travail == b.travail && a.ancienne == b.ancienne && a.nouvelle == b.nouvelle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const QByteArray o = Cible::octets(donnees, taille);
    if (const auto chemin = RegistreTravail::lireEntree(o)) {
        EXIGER(chemin->startsWith('/'));
        EXIGER(RegistreTravail::ecrireEntree(*chemin) == o);
    }
    const auto pas = JournalLot::lire(o);
    const QList<QByteArray> lisibles = JournalLot::ciblesLisibles(o);
    (void)JournalLot::nomsLisiblesACote(o);
    if (!pas)
        return 0;
    EXIGER(!JournalLot::ancienneVersion(o));
    const auto relu = JournalLot::lire(JournalLot::ecrire(*pas));
    EXIGER(relu && relu->size() == pas->size());
    for (std::size_t i = 0; i < pas->size(); ++i)
        EXIGER(memes((*relu)[i], (*pas)[i]));
    if (!JournalLot::refus(*pas).isEmpty())
        return 0;
    QList<QByteArray> cibles;
    for (const JournalLot::Pas& p : *pas) {
        const QString cible = QFile::decodeName(p.cible);
        EXIGER(cible.startsWith(u'/') && QDir::cleanPath(cible) == cible && QFile::encodeName(cible) == p.cible);
        EXIGER(!cibles.contains(p.cible));
        // The system would stop a path at a zero byte, elsewhere than the bytes judged.
        EXIGER(!p.cible.contains('\0') && !p.ancien.contains('\0') && !p.travail.contains('\0'));
        cibles << p.cible;
        const QByteArray dossier = p.cible.left(p.cible.lastIndexOf('/') + 1);
        EXIGER(p.ancien.startsWith(dossier) && p.ancien.indexOf('/', dossier.size()) < 0);
        EXIGER(p.travail.isEmpty() || (p.travail.startsWith(dossier) && p.travail.indexOf('/', dossier.size()) < 0));
        EXIGER(lisibles.contains(p.cible));
    }
    return 0;
}
