// The Windows-1252 codec and its line reader: one byte, one character, and what decodes encodes back to the
// same bytes; lines cut and joined again give the same lines.
#include "Ansi.h"
#include "Cible.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const QByteArray o = Cible::octets(donnees, taille);
    const QString texte = Ansi::decoder(o);
    EXIGER(texte.size() == o.size());
    if (const auto encode = Ansi::encoder(texte))
        EXIGER(*encode == o);
    const QStringList lignes = Ansi::decouperLignes(texte);
    for (const QString& l : lignes)
        EXIGER(!l.contains(QLatin1Char('\n')));
    if (const auto joint = Ansi::encoderLignes(lignes))
        EXIGER(Ansi::decouperLignes(Ansi::decoder(*joint)) == lignes);
    return 0;
}
