// The users file's decoding: any line decodes or is refused, a decoded line codes back to itself, and any file
// gives a list of accounts without failing; a file read to its end lists one account per pair of lines, never a
// last name line alone.
#include "Administrer.h"
#include "Ansi.h"
#include "Cible.h"
#include "Erreur.h"
#include "ListeUtilisateurs.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const QByteArray o = Cible::octets(donnees, taille);
    for (const QString& ligne : Ansi::decouperLignes(Ansi::decoder(o))) {
        try {
            const QString texte = Administrer::DecoderTexte(ligne);
            EXIGER(Administrer::CoderTexte(texte) == ligne);
        } catch (const Erreur&) {
        }
    }
    QByteArray copie = o;
    QBuffer flux(&copie);
    flux.open(QIODevice::ReadOnly);
    ListeUtilisateurs liste;
    Administrer::RemplirListeUtilisateurs(liste, flux);
    for (int i = 0; i < liste.rowCount(); ++i)
        (void)liste.nom(i);
    if (flux.atEnd())
        EXIGER(static_cast<std::size_t>(liste.rowCount()) == Ansi::decouperOctets(o).size() / 2);
    return 0;
}
