#pragma once

#include <QString>

class QIODevice;
class ListeUtilisateurs;

// The users file "Vantor.psw" of the program folder: per account a name line (decimal coding) and a
// password line (an Argon2id string of the password in upper case, or an older decimal-coded line).
// The first account is the administrator.
namespace Administrer {

// Decimal coding: each character as its Windows-1252 code in three digits. Throws Erreur for a character
// the code page cannot hold.
[[nodiscard]] QString CoderTexte(const QString& texte);

// Throws Erreur for a group that is not three digits or is above 255.
[[nodiscard]] QString DecoderTexte(const QString& ligne);
// Same as DecoderTexte; used for password lines.
[[nodiscard]] QString DecoderTexteBis(const QString& ligne);

// 1 administrator, 2 other account, 0 no matching account, -1 file missing or unreadable. An account matched on
// a password line of the older decimal coding has that line replaced by the hash in the file (written beside
// and renamed, every other byte kept); a failed rewrite leaves the file as it was and changes no result, and is
// told (Avis) with its cause.
[[nodiscard]] int VerifierUtilisateur(const QString& nom, const QString& motDePasse);

// Adds one account per pair of lines read from the device, in order; stops silently on a line that does
// not decode, keeping the accounts added so far. The caller opens and closes the device.
void RemplirListeUtilisateurs(ListeUtilisateurs& liste, QIODevice& flux);

// Adds an account whose password line is the hash of the password. Throws Erreur when the name cannot be
// coded or the hash cannot be made.
void AjouterUtilisateurListe(ListeUtilisateurs& liste, const QString& nom, const QString& motDePasse);

// Appends the coded name line and the hashed password line to a device open for writing: 1 written,
// 0 name or password blank (nothing written), -1 on an error (nothing written).
[[nodiscard]] int AjouterUtilisateur(const QString& nom, const QString& motDePasse, QIODevice& flux);

// Writes every account of the list, in order, into "Vantor.psw$$" of the program folder, decimal-coded
// password lines turned into hashes: 1 done, -1 on an error (no "Vantor.psw$$" is then left behind, and the
// sentence naming the cause goes to *erreur). "Vantor.psw" itself is not touched.
[[nodiscard]] int EnregistrerUtilisateurs(const ListeUtilisateurs& liste, QString* erreur = nullptr);

// Puts "Vantor.psw$$" in place of "Vantor.psw" in one atomic rename. False, with the cause in *erreur, when
// there is no complete "Vantor.psw$$" or the rename fails; "Vantor.psw" is then as it was.
[[nodiscard]] bool RemplacerUtilisateurs(QString* erreur = nullptr);

// Replaces the users file by these bytes through "Vantor.psw$$" and one rename. False, the file as it was and
// nothing beside it, and the cause in *erreur, on any failure.
[[nodiscard]] bool ReecrireUtilisateurs(const QByteArray& octets, QString* erreur = nullptr);

// Removes the "Vantor.psw$$" that a run stopped during a rewrite left (it holds the hashes): the rewrite did not
// happen. Only while no rewrite can run, at the start.
void RetirerCopieTravail();

// The users file, found whatever the case of its name.
[[nodiscard]] QString fichierUtilisateurs();

// A true first start: neither the users file nor the settings file exists yet. A settings file without
// its users file means the users file was lost: it must be restored, never created again, or whoever can
// delete one file would become the administrator.
[[nodiscard]] bool PremierLancement();

// Creates the users file with its administrator on a true first start: 1 created, 0 name or password
// blank, -1 on an error or when it is not a first start (the sentence naming the cause in *erreur). The file
// is written beside and named only while no users file exists, readable by its owner only.
[[nodiscard]] int CreerAdministrateur(const QString& nom, const QString& motDePasse, QString* erreur = nullptr);

} // namespace Administrer
