#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Windows-1252, the code page of every file the program reads or writes: one byte, one character.
// Nothing else in the program converts text to or from bytes for files.
namespace Ansi {

[[nodiscard]] QString decoder(const QByteArray& octets);
// The same into a text kept from one call to the next, for files read line by line.
void decoder(QByteArrayView octets, QString& texte);

// Empty when a character cannot be held by the code page: such a character is refused, never written
// as "?".
[[nodiscard]] std::optional<QByteArray> encoder(const QString& texte);
// The same into bytes kept from one call to the next, for files written line by line; false (the bytes then
// undefined) when a character cannot be held.
[[nodiscard]] bool encoder(QStringView texte, QByteArray& octets);

[[nodiscard]] bool representable(const QString& texte);

// First character of the text that the code page cannot hold, or a null QChar.
[[nodiscard]] QChar premierNonRepresentable(const QString& texte);

// Lines of a text, accepting CR LF and LF alone; a final line ending does not add an empty line.
[[nodiscard]] QStringList decouperLignes(const QString& texte);

// Reads a whole text file; empty optional when the file cannot be read. These readers throw Erreur for a database
// file this process has open (see BasesOuvertes): opening it here would drop the engine's locks.
[[nodiscard]] std::optional<QStringList> lireLignes(const QString& chemin);
// The same as bytes, for a large file whose lines are decoded one at a time: the lines of the bytes (views into
// them) cut as lireLignes cuts them, and the whole file's bytes.
[[nodiscard]] std::vector<QByteArrayView> decouperOctets(QByteArrayView octets);
// The same for a file from any system: a line ends at CR LF, at LF or at a CR alone.
[[nodiscard]] std::vector<QByteArrayView> decouperOctetsToutesFins(QByteArrayView octets);
[[nodiscard]] std::optional<QByteArray> lireOctets(const QString& chemin);

// The lines of a file from any system read a piece at a time, cut as decouperOctetsToutesFins cuts them (or, for the
// program's own files, as decouperOctets cuts them): a file of any size is never held whole, only the piece being
// cut and the line that runs over its end.
class LecteurLignes
{
public:
    enum class Fins {
        // CR LF, LF or a CR alone.
        Toutes,
        // LF alone, a CR just before it dropped: a CR elsewhere is part of the line.
        LF,
    };
    // Reads the open device from where it stands, piece bytes at a time.
    explicit LecteurLignes(QIODevice& entree, qsizetype piece = qsizetype(1) << 20, Fins fins = Fins::Toutes);
    // The next line without its end, valid until the next call; false after the last. Throws Erreur when the
    // device cannot be read.
    [[nodiscard]] bool suivante(QByteArrayView& ligne);

private:
    // Appends the next piece after what is left to cut; at the end of the device, m_fin.
    void lire();

    QIODevice& m_entree;
    qsizetype m_piece;
    Fins m_fins;
    QByteArray m_tampon;
    qsizetype m_debut = 0;
    // Where the next LF stands from m_debut on (the end of what was read when there is none); below m_debut, not
    // looked for yet.
    qsizetype m_lf = -1;
    bool m_fin = false;
};

// Lines of a text from any system: a line ends at CR LF, at LF or at a CR alone; a final line ending does
// not add an empty line. For the files the program takes in from elsewhere, line by line.
[[nodiscard]] QStringList decouperLignesToutesFins(const QString& texte);
[[nodiscard]] std::optional<QStringList> lireLignesToutesFins(const QString& chemin);

// Joins lines, each ended by CR LF, and encodes them. Empty when a character cannot be held.
[[nodiscard]] std::optional<QByteArray> encoderLignes(const QStringList& lignes);

// Writes the lines beside the file and renames the copy into place (FichierRemplace). False on any failure,
// a full disk included, in which case the file is left as it was.
[[nodiscard]] bool ecrireLignes(const QString& chemin, const QStringList& lignes);

// Writes bytes beside the file and renames the copy into place (FichierRemplace). False on any failure; the
// file is then left as it was.
[[nodiscard]] bool ecrireOctets(const QString& chemin, const QByteArray& octets);

} // namespace Ansi
