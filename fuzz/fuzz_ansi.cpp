// The Windows-1252 codec and its line reader: one byte, one character, and what decodes encodes back to the
// same bytes; lines cut and joined again give the same lines; the bytes and the text cut at any line end agree, and
// so do the lines read a piece at a time, cut at any line end or at LF alone.
#include "Ansi.h"
#include "Cible.h"

#include <QBuffer>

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
    // Lines of any system cut from the bytes are those cut from the text, and hold no line end.
    const QStringList toutes = Ansi::decouperLignesToutesFins(texte);
    const std::vector<QByteArrayView> morceaux = Ansi::decouperOctetsToutesFins(o);
    EXIGER(morceaux.size() == static_cast<std::size_t>(toutes.size()));
    for (std::size_t i = 0; i < morceaux.size(); ++i) {
        EXIGER(!morceaux[i].contains('\r') && !morceaux[i].contains('\n'));
        EXIGER(Ansi::decoder(morceaux[i].toByteArray()) == toutes[static_cast<qsizetype>(i)]);
    }
    // Read a piece at a time, the lines are the same whatever the size of the pieces.
    QByteArray copie = o;
    QBuffer tampon(&copie);
    tampon.open(QIODevice::ReadOnly);
    Ansi::LecteurLignes lecteur(tampon, static_cast<qsizetype>(taille % 7) + 1);
    std::size_t n = 0;
    QByteArrayView ligne;
    while (lecteur.suivante(ligne)) {
        EXIGER(n < morceaux.size() && ligne == morceaux[n]);
        ++n;
    }
    EXIGER(n == morceaux.size());
    // Cut at LF alone, they are those of the whole bytes cut the same way.
    const std::vector<QByteArrayView> lf = Ansi::decouperOctets(o);
    tampon.seek(0);
    Ansi::LecteurLignes lecteurLf(tampon, static_cast<qsizetype>(taille % 5) + 1, Ansi::LecteurLignes::Fins::LF);
    n = 0;
    while (lecteurLf.suivante(ligne)) {
        EXIGER(n < lf.size() && ligne == lf[n]);
        ++n;
    }
    EXIGER(n == lf.size());
    return 0;
}
