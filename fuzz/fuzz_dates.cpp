// The strict date and week readers: a date read is a real date written back the same way, and every Monday the
// week routines give is a date the strict reader takes.
#include "Ansi.h"
#include "Cible.h"
#include "Erreur.h"
#include "Semaines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const QString texte = Ansi::decoder(Cible::octets(donnees, taille));
    const QDate d = Semaines::lireDate(texte);
    if (d.isValid())
        EXIGER(d.toString(QStringLiteral("dd/MM/yyyy")) == texte);
    if (const auto huit = Semaines::enHuitChiffres(texte))
        EXIGER(huit->size() == 8);
    const int ordre = Semaines::ordre(texte);
    EXIGER(ordre >= -1);
    for (const QString& mode : {QStringLiteral("0"), QStringLiteral("1")}) {
        try {
            const QString lundi = Module6::LundiDeSemaine(texte, mode);
            const QDate l = Semaines::lireDate(lundi);
            EXIGER(l.isValid());
            EXIGER(l.dayOfWeek() == 1);
        } catch (const Erreur&) {
        }
    }
    const QString lundi = Module6::LundiDeDate(texte);
    if (!lundi.isEmpty() && lundi != QLatin1String("00/00/0000")) {
        const QDate l = Semaines::lireDate(lundi);
        EXIGER(l.isValid());
        EXIGER(l.dayOfWeek() == 1);
    }
    (void)Module6::NumeroSemaine(texte);
    (void)Semaines::lundiAffiche(texte);
    (void)Semaines::dateAvecBarres(texte);
    (void)Semaines::semaineAvecBarre(texte);
    return 0;
}
