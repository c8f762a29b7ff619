// The RHS line reader for every format, grouped and ungrouped. A line the reader accepts and the writer can
// write is written back unchanged but for the documented normalisations, and what the writer writes the
// reader reads again to the same fields.
#include "Ansi.h"
#include "Cible.h"
#include "Erreur.h"
#include "FormatsRHS.h"

using namespace FormatsRHS;

namespace {

// The normalisations of writing a line back: the inner format code is the format's own ("MA4" is written
// "M04"), the grouped head's code too ("MB1" to "MB4" are written "M11" to "M14"), and the blanks after the
// last act are not written.
bool memeLigne(const QString& lue, const QString& ecrite, bool groupee)
{
    QString attendue = lue;
    while (attendue.endsWith(u' ') && attendue.size() > ecrite.size())
        attendue.chop(1);
    if (attendue.size() != ecrite.size())
        return false;
    const qsizetype decalage = groupee ? kLongueurEntete : 0;
    for (qsizetype i = 0; i < attendue.size(); ++i) {
        const bool code = (i >= decalage + 9 && i < decalage + 12) || (groupee && i >= 9 && i < 12);
        if (!code && attendue[i] != ecrite[i])
            return false;
    }
    return true;
}

void ecrireEtRelire(const LigneLue& lue, bool groupee)
{
    const Valeurs v = lue.valeurs();
    QString ecrite;
    try {
        ecrite = groupee ? ecrireGroupee(lue.format(), v) : ecrire(lue.format(), v);
    } catch (const Erreur&) {
        return;
    }
    if (groupee == lue.groupee())
        EXIGER(memeLigne(lue.texte(), ecrite, groupee));
    QString erreur;
    const std::optional<LigneLue> relue = lire(ecrite, &erreur);
    EXIGER(relue);
    EXIGER(relue->groupee() == groupee);
    EXIGER(relue->format() == lue.format());
    EXIGER(relue->nbActes() == lue.nbActes());
    const Valeurs w = relue->valeurs();
    for (const Definition& def : disposition(lue.format()).champs) {
        if (def.champ != NVF)
            EXIGER(w[def.champ] == v[def.champ]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const QString ligne = Ansi::decoder(Cible::octets(donnees, taille));
    QString erreur;
    const std::optional<LigneLue> lue = lire(ligne, &erreur);
    EXIGER(lue.has_value() == erreur.isEmpty());
    if (!lue)
        return 0;
    EXIGER(lue->groupee() == estGroupee(ligne));
    ecrireEtRelire(*lue, false);
    ecrireEtRelire(*lue, true);
    return 0;
}
