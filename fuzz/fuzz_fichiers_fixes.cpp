// The readers and writers of the fixed-width patient and correspondence files. A line of the layout's length
// is read into fields that the writer writes back to the same line, unless one holds a control character; any
// other length is refused; the imports' check of control characters refuses exactly those lines. Values the
// writer accepts give a line of the layout's length that reads back to them, each padded with blanks on its free
// side.
#include "Ansi.h"
#include "Cible.h"
#include "Erreur.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"

namespace {

bool controle(const QString& texte)
{
    for (const QChar ch : texte) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return true;
    }
    return false;
}

// The value as its field holds it.
QString cadre(const QString& valeur, const LigneFixe::Champ& champ)
{
    return champ.alignement == LigneFixe::Alignement::Droite ? valeur.rightJustified(champ.largeur, u' ')
                                                             : valeur.leftJustified(champ.largeur, u' ');
}

template <typename Valeurs, typename Champs, typename Lire, typename Ecrire>
void verifier(const QString& ligne, const QList<QByteArray>& parties, int longueur, const Champs& champs, Lire lire,
              Ecrire ecrire)
{
    const std::optional<Valeurs> lue = lire(ligne);
    EXIGER(lue.has_value() == (ligne.size() == longueur));
    if (lue) {
        // The imports refuse exactly the lines the writer could not write back.
        EXIGER((LigneFixe::champAvecControle(ligne, champs) != nullptr) == controle(ligne));
        try {
            EXIGER(ecrire(*lue) == ligne);
            EXIGER(!controle(ligne));
        } catch (const Erreur&) {
            EXIGER(controle(ligne));
        }
    }

    Valeurs valeurs;
    for (std::size_t i = 0; i < valeurs.size(); ++i)
        valeurs[i] = Ansi::decoder(parties.value(static_cast<qsizetype>(i)));
    QString ecrite;
    try {
        ecrite = ecrire(valeurs);
    } catch (const Erreur&) {
        return;
    }
    EXIGER(ecrite.size() == longueur);
    const std::optional<Valeurs> relue = lire(ecrite);
    EXIGER(relue);
    for (std::size_t i = 0; i < valeurs.size(); ++i)
        EXIGER((*relue)[i] == cadre(valeurs[i], champs[i]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const QByteArray o = Cible::octets(donnees, taille);
    const QString ligne = Ansi::decoder(o);
    const QList<QByteArray> parties = Cible::parties(o, FichierPatients::NbChamps);
    {
        using namespace FichierPatients;
        verifier<Valeurs>(ligne, parties, kLongueur, kChamps, lire, ecrire);
        if (const std::optional<Valeurs> v = lire(ligne)) {
            // Blanks only go: the name is the field without the blanks at its edges.
            const QString nom = sansBlancs((*v)[Nom]);
            EXIGER(!nom.startsWith(u' ') && !nom.endsWith(u' ') && (*v)[Nom].contains(nom));
            const QString& champNom = (*v)[Nom];
            const qsizetype debut = nom.isEmpty() ? champNom.size() : champNom.indexOf(nom);
            for (qsizetype k = 0; k < champNom.size(); ++k)
                EXIGER((k >= debut && k < debut + nom.size()) || champNom[k] == u' ');
            (void)dateNaissanceValide((*v)[DateN]);
        }
    }
    {
        using namespace FichierCorrespondance;
        verifier<Valeurs>(ligne, parties, kLongueur, kChamps, lire, ecrire);
    }
    return 0;
}
