// The reader of the catalogue update files (";"-separated, a quote may open a field): any text gives records or
// the refusal of a quote left open, and a record's fields never hold a line break.
#include "Ansi.h"
#include "ChampsSepares.h"
#include "Cible.h"
#include "Erreur.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const QString texte = Ansi::decoder(Cible::octets(donnees, taille));
    try {
        for (const QStringList& enregistrement :
             ChampsSepares::lireEnregistrements(texte, QStringLiteral("fuzz.txt"))) {
            EXIGER(!enregistrement.isEmpty());
            for (const QString& champ : enregistrement)
                EXIGER(!champ.contains(u'\n'));
        }
    } catch (const Erreur& e) {
        EXIGER(e.numero() == ChampsSepares::kErreurDonnees);
    }
    return 0;
}
