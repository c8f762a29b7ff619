/*
 * Builds an XML backup of a table's rows in memory, then writes it to a new file. document writes
 * a root element naming the table, a schema part giving each column's name and type family (from
 * genre), then a data part where ecrireValeur writes each row's values in the schema's column
 * order. ecrire checks the path and its folder before writing. It relies on FichierRemplace in
 * create mode so that no existing file is replaced, and turns its failures into the two error
 * numbers.
 */
#include "SauvegardeXml.h"

#include "Erreur.h"
#include "FichierRemplace.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSqlField>
#include <QXmlStreamWriter>

#include <cerrno>

namespace {

// Bool counts as a whole number, and any type not listed here, dates included, falls to text.
QString genre(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("entier");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("reel");
    case QMetaType::QByteArray:
        return QStringLiteral("binaire");
    default:
        return QStringLiteral("texte");
    }
}

// Characters of XML 1.0: a value holding any other cannot be written as text.
bool admisEnXml(const QString& texte)
{
    // Works on UTF-16 units, so a surrogate pair passes as two admitted units.
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            return false;
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

void ecrireValeur(QXmlStreamWriter& x, const QString& colonne, const QVariant& v)
{
    x.writeStartElement(QStringLiteral("valeur"));
    x.writeAttribute(QStringLiteral("colonne"), colonne);
    // A null gets the attribute and no content, which tells it apart from an empty string: that
    // one gets neither.
    if (v.isNull()) {
        x.writeAttribute(QStringLiteral("nul"), QStringLiteral("1"));
    } else if (v.metaType().id() == QMetaType::QByteArray) {
        x.writeAttribute(QStringLiteral("encodage"), QStringLiteral("base64"));
        x.writeCharacters(QString::fromLatin1(v.toByteArray().toBase64()));
    } else {
        const QString t = v.toString();
        if (admisEnXml(t)) {
            // A reader turns a carriage return written as such into a line feed: it goes as a reference.
            const QStringList morceaux = t.split(u'\r');
            // Example: "a\rb" splits into "a" and "b" and is written as "a", &#13;, "b". A
            // trailing carriage return leaves an empty last piece, so its reference is still
            // written.
            for (qsizetype i = 0; i < morceaux.size(); ++i) {
                if (i > 0)
                    x.writeEntityReference(QStringLiteral("#13"));
                x.writeCharacters(morceaux.at(i));
            }
        } else {
            x.writeAttribute(QStringLiteral("encodage"), QStringLiteral("base64"));
            x.writeCharacters(QString::fromLatin1(t.toUtf8().toBase64()));
        }
    }
    x.writeEndElement();
}

} // namespace

namespace SauvegardeXml {

QByteArray document(const QString& table, const QSqlRecord& colonnes, const QList<QSqlRecord>& lignes)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QXmlStreamWriter x(&tampon);
    x.setAutoFormatting(true);
    // QXmlStreamWriter writes UTF-8 by default and names it in this declaration.
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("sauvegarde"));
    x.writeAttribute(QStringLiteral("table"), table);
    // Padded values keep their blanks.
    x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    x.writeStartElement(QStringLiteral("schema"));
    for (int i = 0; i < colonnes.count(); ++i) {
        x.writeEmptyElement(QStringLiteral("colonne"));
        x.writeAttribute(QStringLiteral("nom"), colonnes.fieldName(i));
        x.writeAttribute(QStringLiteral("type"), genre(colonnes.field(i).metaType()));
    }
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("donnees"));
    for (const QSqlRecord& ligne : lignes) {
        x.writeStartElement(QStringLiteral("ligne"));
        for (int i = 0; i < colonnes.count(); ++i) {
            const QString nom = colonnes.fieldName(i);
            // Values are read by column name, so a row lacking a column gives an invalid QVariant,
            // which counts as null and is written with the null attribute.
            ecrireValeur(x, nom, ligne.value(nom));
        }
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    return octets;
}

void ecrire(const QString& chemin, const QString& table, const QSqlRecord& colonnes, const QList<QSqlRecord>& lignes)
{
    const QString affiche = QDir::toNativeSeparators(chemin);
    // Checked before the document is built, so an existing name costs no work; the create mode
    // below still catches a file made in between.
    if (QFileInfo::exists(chemin))
        throw Erreur(kFichierExistant, QStringLiteral("Le fichier de sauvegarde %1 existe déjà.").arg(affiche));
    const QByteArray octets = document(table, colonnes, lignes);
    const QString dossier = QFileInfo(chemin).absolutePath();
    if (!QFileInfo(dossier).isDir())
        throw Erreur(
            kEcritureImpossible,
            QStringLiteral("Le dossier de sauvegarde %1 n'existe pas.").arg(QDir::toNativeSeparators(dossier)));
    // Named only when no file has that name, even one made meanwhile: never over another backup.
    FichierRemplace f(chemin, FichierRemplace::Mode::Creer);
    if (f.ecrire(octets) && f.valider())
        return;
    // EEXIST means a file took the name after the first check; it gets the same error number as
    // that check.
    if (f.code() == EEXIST)
        throw Erreur(kFichierExistant, QStringLiteral("Le fichier de sauvegarde %1 existe déjà.").arg(affiche));
    throw Erreur(kEcritureImpossible,
                 QStringLiteral("Impossible d'écrire la sauvegarde %1 : %2.").arg(affiche, f.cause()));
}

} // namespace SauvegardeXml
