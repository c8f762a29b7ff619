#pragma once

#include "Base.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// The rules of the SQL query tool: its read-only connection and the lists it offers, the checks a statement
// passes before it runs, the statement's translation from the old engine's dialect, the saved-queries file and
// the CSV file of a result. The tool only reads: its connection, like the viewer's, is read-only at the engine,
// whatever the statement says.
class Requetes
{
public:
    // List 2 of the window, in this order.
    static const QStringList kMotsCles;

    // Number of the error ChargerRequetes throws when no file is named.
    static constexpr int kSansFichier = 53;

    // One saved query: the bracketed name line it was read under ("" before the first) and its statement.
    struct Entree
    {
        QString nom;
        QString requete;
        friend bool operator==(const Entree&, const Entree&) = default;
    };

    enum class Verdict { Acceptee, SelectRequise, FromRequise };

    Requetes();
    ~Requetes();
    Requetes(const Requetes&) = delete;
    Requetes& operator=(const Requetes&) = delete;

    // Opens the tool's connection, read-only, after closing the former one. Throws Erreur.
    void ouvrir(const QString& connexion);
    void fermer();
    [[nodiscard]] bool ouverte() const { return m_cx != nullptr; }

    // The tables and views of the connection, by name, SQLite's own left out; nothing when it is not open or
    // its catalogue cannot be read.
    [[nodiscard]] QStringList ListerTables() const;
    // The fields of a table in their order, from the connection's own description of it (no statement is
    // built from the name); nothing when the table cannot be described.
    [[nodiscard]] QStringList ListerChamps(const QString& table) const;

    // The statement as "&Exécuter" shows it: keywords, names and functions in capitals, texts between quotes
    // as typed (a quoted value is compared as stored, accented letters included).
    [[nodiscard]] static QString majuscules(const QString& texte);
    // The checks of "&Exécuter", read as if the whole text were in capitals: it begins with "SELECT ", its
    // first "FROM " lies after that, and it holds no "INTO" anywhere.
    [[nodiscard]] static Verdict verifier(const QString& texte);
    // The statement that runs, from the one the user keeps: outside quoted texts, bracketed names and comments,
    // LEFT( and RIGHT( become calls of the old engine's functions (SQLite reads them as joins) and "&" becomes
    // "||" (SQLite reads it as a bitwise "and").
    [[nodiscard]] static QString traduire(const QString& requete);

    // The entries of the saved-queries file's lines: a line beginning with "[" and holding a "]" names the
    // entries that follow it; one beginning with "[" without a "]" is skipped; any other line, an empty one
    // included, is one entry.
    [[nodiscard]] static QList<Entree> lireEntrees(const QStringList& lignes);
    // Reads the saved-queries file, found whatever the case of its name; a missing file is created empty, in
    // the spelling given. Throws Erreur: kSansFichier when no file is named, another number when the file
    // cannot be created or read.
    [[nodiscard]] static QList<Entree> ChargerRequetes(const QString& fichier);
    // Adds an entry at the end of the saved-queries file (created when missing): the name line "[" + name +
    // "]", then the statement on one line, its line breaks turned into spaces so that it reads back as one
    // entry. The file is written beside and renamed: a failure leaves it as it was. Throws Erreur.
    static void EnregistrerRequete(const QString& fichier, const QString& nom, const QString& requete);

    // A value as the CSV file writes it: nothing for a missing value, a number with decimals in the French
    // form ("1234,5"), anything else as its text.
    [[nodiscard]] static QString texteCsv(const QVariant& valeur);

    // A result on its way to a CSV file: the statement has run on the tool's connection and its first record
    // is read. It must not outlive the tool's connection.
    class Export
    {
    public:
        // Throws Erreur when the statement cannot run or its first record cannot be read.
        Export(const Base::Connexion& cx, const QString& sql);

        // No record: no file is written.
        [[nodiscard]] bool vide() const { return !m_ligne; }

        // Writes every record as one line, fields separated by ";" with no quotes nor escaping, Windows-1252,
        // CR LF, no header; `apresLigne` runs after each record. The file is written beside and renamed: on any
        // failure (the file, a record that cannot be read, a character the code page cannot hold) Erreur is
        // thrown and the file is left as it was. The number of records written.
        qint64 ecrire(const QString& chemin, const std::function<void()>& apresLigne = {});

    private:
        Base::Requete m_requete;
        bool m_ligne = false;
    };

    // Runs the statement for a CSV file on the tool's connection. Throws Erreur, also when it is not open.
    [[nodiscard]] Export exporter(const QString& sql) const;

private:
    std::unique_ptr<Base::Connexion> m_cx;
};
