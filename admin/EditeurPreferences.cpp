/*
 * Backs the preferences editor: it writes keys of the settings file, keeps the establishment table
 * of the main database in line with the establishment section, and switches the main database.
 * Every key write goes through ecrire, which refuses blank names and, for a non-administrator, any
 * section that is not free. At most one database connection is held, and loading a database
 * replaces it. Changing the database key goes through changerBase, which requires that the new
 * path opens, the file is writable and the other windows close before the key is written and the
 * new database's establishment is copied into the settings.
 */
#include "EditeurPreferences.h"

#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Ini.h"
#include "Preferences.h"
#include "Reglages.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kInformation = QStringLiteral("Information");

// Only the first argument is trimmed before the case-blind comparison, so " Fichiers " matches
// "FICHIERS"; the second is compared as given.
bool memeNom(const QString& a, const QString& b)
{
    return a.trimmed().compare(b, Qt::CaseInsensitive) == 0;
}

QString causeIni()
{
    return QStringLiteral("Le fichier %1 n'a pas pu être écrit : il est protégé en écriture, ou la valeur contient "
                          "un caractère qu'il ne peut pas contenir.")
        .arg(QDir::toNativeSeparators(Environnement::fichierIni()));
}

} // namespace

EditeurPreferences::EditeurPreferences(bool administrateur, Hote hote, Groupage::Interlocuteur& interlocuteur)
    : m_administrateur(administrateur), m_hote(std::move(hote)), m_interlocuteur(interlocuteur)
{
}

EditeurPreferences::~EditeurPreferences() = default;

QString EditeurPreferences::base() const
{
    // Empty when no database is open.
    return m_connexion ? m_connexion->chemin() : QString();
}

void EditeurPreferences::Charger()
{
    (void)ChargerEtablissement(Reglages::cheminBase());
}

// False only when the database cannot be opened. With a readable table, the first row's name and
// FINESS number are copied into the establishment section; an empty table writes nothing.
bool EditeurPreferences::ChargerEtablissement(const QString& chemin)
{
    // Never two databases at once: the former one goes first.
    m_connexion.reset();
    try {
        m_connexion = std::make_unique<Base::Connexion>(chemin);
    } catch (const Erreur&) {
        return false;
    }
    try {
        Base::Requete r(*m_connexion, QStringLiteral("SELECT Etab_Nom, Finess FROM ETABLISSEMENT ORDER BY rowid"));
        r.executer();
        if (r.suivant()) {
            const QString nom = r.valeur(0).toString();
            const QString finess = r.valeur(1).toString();
            r.finir();
            const QString ini = Environnement::fichierIni();
            // A value the file cannot take leaves the key as it was, as a table that cannot be read does.
            (void)Module6::EcrireIni(ini, Reglages::Section::kEtablissement, Reglages::Cle::kEtabNom, nom);
            (void)Module6::EcrireIni(ini, Reglages::Section::kEtablissement, Reglages::Cle::kFiness, finess);
        }
    } catch (const Erreur&) {
        // A table that cannot be read leaves the keys as they were.
    }
    return true;
}

void EditeurPreferences::EnregistrerEtablissement(const QString& nom, const QString& finess)
{
    // Opens the configured database when none is open; an Erreur from opening or from any
    // statement reaches the caller.
    if (!m_connexion)
        m_connexion = std::make_unique<Base::Connexion>(Reglages::cheminBase());
    const Base::Connexion& c = *m_connexion;
    Base::Transaction t(c);
    const int lignes = c.valeur(QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENT")).toInt();
    // A single row is updated in place; zero or several rows are all replaced by one inside the
    // transaction, so 2 rows become 1.
    if (lignes == 1) {
        c.executer(QStringLiteral("UPDATE ETABLISSEMENT SET Etab_Nom = ?, Finess = ?"), {nom, finess});
    } else {
        c.executer(QStringLiteral("DELETE FROM ETABLISSEMENT"));
        c.executer(QStringLiteral("INSERT INTO ETABLISSEMENT (Etab_Nom, Finess) VALUES (?, ?)"), {nom, finess});
    }
    t.valider();
}

EditeurPreferences::Affichage EditeurPreferences::selectionner(const QString& section, const QString& cle)
{
    const QString ini = Environnement::fichierIni();
    Affichage a;
    if (section == Preferences::kVariables) {
        a.reprise = true;
        // The stored value is mapped to an option, and that option's value is written back at
        // once; a.valeur is read after this write, so it shows what the file then holds.
        a.option = Preferences::optionReprise(Module6::LireIni(ini, section, cle));
        (void)ecrireOption(section, cle, a.option);
    } else if (section == Preferences::kBases) {
        // Browsing is offered only when a key is selected.
        a.parcourir = !cle.isEmpty();
    }
    a.valeur = Module6::LireIni(ini, section, cle);
    return a;
}

bool EditeurPreferences::ecrireOption(const QString& section, const QString& cle, int option)
{
    if (section.trimmed().isEmpty() || cle.trimmed().isEmpty())
        return false;
    const QString valeur = Preferences::valeurReprise(option);
    // The key holds it already: nothing to write (a file that cannot be written then says nothing).
    if (Module6::LireIni(Environnement::fichierIni(), section, cle) == valeur)
        return true;
    return ecrire(section, cle, valeur);
}

bool EditeurPreferences::autorise(const QString& section)
{
    // The administrator writes any section; other users write only the sections
    // Preferences::sectionLibre accepts.
    if (m_administrateur || Preferences::sectionLibre(section))
        return true;
    m_interlocuteur.message(QStringLiteral("Seul l'administrateur peut modifier la section %1.").arg(section.trimmed()),
                            kInformation, Icone::Exclamation);
    return false;
}

bool EditeurPreferences::ecrire(const QString& section, const QString& cle, const QString& valeur)
{
    if (section.trimmed().isEmpty() || cle.trimmed().isEmpty() || !autorise(section))
        return false;
    if (!Module6::EcrireIni(Environnement::fichierIni(), section, cle, valeur)) {
        echec(causeIni());
        return false;
    }
    return true;
}

void EditeurPreferences::echec(const QString& cause)
{
    m_interlocuteur.message(kNonEnregistree + u'\n' + cause, kInformation, Icone::Exclamation);
}

bool EditeurPreferences::Enregistrer(const QString& section, const QString& cle, const QString& valeur)
{
    // A blank section or key returns false without any message.
    if (section.trimmed().isEmpty() || cle.trimmed().isEmpty())
        return false;
    // The settings match names whatever their case: "fichiers", "BASE" name the main database too.
    if (memeNom(section, Reglages::Section::kFichiers) && memeNom(cle, Reglages::Cle::kBase))
        return changerBase(section, cle, valeur);
    // Every summary line carries it: a number the national files cannot hold would stop each save.
    if (memeNom(section, Reglages::Section::kEtablissement) && memeNom(cle, Reglages::Cle::kFiness) &&
        !Reglages::finessValide(valeur)) {
        m_interlocuteur.message(kFinessInvalide, kInformation, Icone::Exclamation);
        return false;
    }
    if (!ecrire(section, cle, valeur))
        return false;
    // Both establishment keys are read back from the file after the write and copied to the
    // database together, so the table gets the pair as stored, not just the changed value.
    if (memeNom(section, Reglages::Section::kEtablissement)) {
        const QString ini = Environnement::fichierIni();
        try {
            EnregistrerEtablissement(Module6::LireIni(ini, Reglages::Section::kEtablissement, Reglages::Cle::kEtabNom),
                                     Module6::LireIni(ini, Reglages::Section::kEtablissement, Reglages::Cle::kFiness));
        } catch (const Erreur& e) {
            echec(QStringLiteral("L'établissement de la base de données n'a pas pu être mis à jour : %1")
                      .arg(e.description()));
            return false;
        }
    }
    m_interlocuteur.message(kSauvegardeReussie, kInformation, Icone::Information);
    return true;
}

bool EditeurPreferences::changerBase(const QString& section, const QString& cle, const QString& valeur)
{
    if (!autorise(section))
        return false;
    // The settings would name a database that cannot be opened: refused before anything is closed or written.
    try {
        // A trial connection, closed at the end of its block; the trimmed value is what gets
        // tried.
        const Base::Connexion essai(valeur.trimmed());
    } catch (const Erreur& e) {
        echec(e.description());
        return false;
    }
    // A key that could not be written would leave the windows closed for nothing.
    if (!Module6::IniModifiable(Environnement::fichierIni())) {
        echec(causeIni());
        return false;
    }
    // The database in use named again (in another spelling of its path): nothing to close.
    const QString actuelle = QFileInfo(Reglages::cheminBase().trimmed()).canonicalFilePath();
    // canonicalFilePath resolves links and ".." and is empty for a missing file, so a current path
    // that does not exist never counts as the same database.
    const bool memeBase = !actuelle.isEmpty() && QFileInfo(valeur.trimmed()).canonicalFilePath() == actuelle;
    // A host without fermerAutresFenetres lets the change go on; one returning false stops it
    // before anything is written.
    if (!memeBase && m_hote.fermerAutresFenetres && !m_hote.fermerAutresFenetres()) {
        m_interlocuteur.message(kFermerFenetres, kInformation, Icone::Exclamation);
        return false;
    }
    if (!ecrire(section, cle, valeur))
        return false;
    // Reloaded from the settings rather than from valeur, so the key just written decides.
    // baseChangee is called even when the new database fails to open.
    const bool ouverte = ChargerEtablissement(Reglages::cheminBase());
    if (m_hote.baseChangee)
        m_hote.baseChangee();
    if (!ouverte) {
        echec(QStringLiteral("Base de données illisible : %1").arg(Reglages::cheminBase()));
        return false;
    }
    m_interlocuteur.message(kSauvegardeReussie, kInformation, Icone::Information);
    return true;
}
