#include "FonctionsSql.h"

#include <QLocale>
#include <QString>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

const char* const kArgumentIncorrect = "Appel de procédure ou argument incorrect";
const char* const kIncompatibilite = "Incompatibilité de type";
const char* const kDepassement = "Dépassement de capacité";

bool estNul(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool unNul(int n, sqlite3_value** args)
{
    for (int i = 0; i < n; ++i) {
        if (estNul(args[i]))
            return true;
    }
    return false;
}

QString texte(sqlite3_value* v)
{
    const auto* d = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(d, sqlite3_value_bytes(v));
}

void resultat(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

// The number a value holds: a number, or a text that is one (with "." or "," before the decimals, as typed on
// either side of the old engine's regional settings). Nothing for any other text.
std::optional<double> nombre(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        break;
    }
    QString t = texte(v).trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

// A whole-number argument (a length, a position), rounded as the old engine rounds; nothing when it is not a
// number or lies outside the range.
std::optional<qint64> entier(sqlite3_value* v, qint64 min, qint64 max)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        const qint64 n = sqlite3_value_int64(v);
        return n < min || n > max ? std::nullopt : std::optional<qint64>(n);
    }
    const std::optional<double> d = nombre(v);
    if (!d)
        return std::nullopt;
    // Halves go to the even neighbour.
    const double r = std::nearbyint(*d);
    if (!(r >= static_cast<double>(min) && r <= static_cast<double>(max)))
        return std::nullopt;
    return static_cast<qint64>(r);
}

constexpr qint64 kMaxLongueur = std::numeric_limits<int>::max();

void mid(sqlite3_context* ctx, int n, sqlite3_value** args)
{
    if (unNul(n, args)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto debut = entier(args[1], 1, kMaxLongueur);
    const auto longueur = n == 3 ? entier(args[2], 0, kMaxLongueur) : std::optional<qint64>(kMaxLongueur);
    if (!debut || !longueur) {
        sqlite3_result_error(ctx, kArgumentIncorrect, -1);
        return;
    }
    resultat(ctx, texte(args[0]).mid(*debut - 1, *longueur));
}

void left(sqlite3_context* ctx, int n, sqlite3_value** args)
{
    if (unNul(n, args)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto longueur = entier(args[1], 0, kMaxLongueur);
    if (!longueur) {
        sqlite3_result_error(ctx, kArgumentIncorrect, -1);
        return;
    }
    resultat(ctx, texte(args[0]).left(*longueur));
}

void right(sqlite3_context* ctx, int n, sqlite3_value** args)
{
    if (unNul(n, args)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto longueur = entier(args[1], 0, kMaxLongueur);
    if (!longueur) {
        sqlite3_result_error(ctx, kArgumentIncorrect, -1);
        return;
    }
    resultat(ctx, texte(args[0]).right(*longueur));
}

void len(sqlite3_context* ctx, int, sqlite3_value** args)
{
    if (estNul(args[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, texte(args[0]).size());
}

// SQLite's upper() and lower() change ASCII letters only; these change accented ones too.
void ucase(sqlite3_context* ctx, int, sqlite3_value** args)
{
    if (estNul(args[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultat(ctx, texte(args[0]).toUpper());
}

void lcase(sqlite3_context* ctx, int, sqlite3_value** args)
{
    if (estNul(args[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    resultat(ctx, texte(args[0]).toLower());
}

bool chiffre(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The number a text begins with, blanks anywhere ignored; "&H" and "&O" begin hexadecimal and octal whole
// numbers. A text that begins with no number gives 0. Always a number with decimals, as the old Val gave, so that
// "/" on it divides without cutting the decimals.
void val(sqlite3_context* ctx, int, sqlite3_value** args)
{
    if (estNul(args[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString t = texte(args[0]);
    t.removeIf([](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; });

    if (t.size() >= 2 && t[0] == u'&' && (t[1].toUpper() == u'H' || t[1].toUpper() == u'O')) {
        const int base = t[1].toUpper() == u'H' ? 16 : 8;
        double v = 0;
        for (qsizetype i = 2; i < t.size(); ++i) {
            const char16_t ch = t[i].toUpper().unicode();
            const int c = (ch >= u'0' && ch <= u'9') ? ch - u'0' : (ch >= u'A' && ch <= u'F') ? ch - u'A' + 10 : -1;
            if (c < 0 || c >= base)
                break;
            v = v * base + c;
        }
        sqlite3_result_double(ctx, v);
        return;
    }

    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    const qsizetype debutChiffres = i;
    while (i < t.size() && chiffre(t[i]))
        ++i;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && chiffre(t[i]))
            ++i;
    }
    // A sign or "." alone is no number.
    const QStringView mantisse = QStringView(t).mid(debutChiffres, i - debutChiffres);
    if (mantisse.isEmpty() || mantisse == u".") {
        sqlite3_result_double(ctx, 0);
        return;
    }
    QString nombre = t.left(i);
    if (i < t.size() && (t[i].toUpper() == u'E' || t[i].toUpper() == u'D')) {
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == u'+' || t[j] == u'-'))
            ++j;
        const qsizetype debutExposant = j;
        while (j < t.size() && chiffre(t[j]))
            ++j;
        if (j > debutExposant)
            nombre += QLatin1Char('e') + t.mid(i + 1, j - i - 1);
    }
    sqlite3_result_double(ctx, nombre.toDouble());
}

void nz(sqlite3_context* ctx, int n, sqlite3_value** args)
{
    if (!estNul(args[0]))
        sqlite3_result_value(ctx, args[0]);
    else if (n == 2)
        sqlite3_result_value(ctx, args[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// InStr(start, text, searched[, comparison]): the position, from 1, of the searched text in the text at or after
// the start; 0 when it is not there. Comparison 1 ignores case; 0 (and the three-argument form, as SQLite's own
// two-argument instr) compares exactly.
void instr(sqlite3_context* ctx, int n, sqlite3_value** args)
{
    if (unNul(n, args)) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto debut = entier(args[0], 1, kMaxLongueur);
    const auto comparaison = n == 4 ? entier(args[3], 0, 1) : std::optional<qint64>(0);
    if (!debut || !comparaison) {
        sqlite3_result_error(ctx, kArgumentIncorrect, -1);
        return;
    }
    const QString dans = texte(args[1]);
    const QString cherche = texte(args[2]);
    qint64 position = 0;
    if (dans.isEmpty() || *debut > dans.size())
        position = 0;
    else if (cherche.isEmpty())
        position = *debut;
    else
        position = dans.indexOf(cherche, *debut - 1, *comparaison == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive) + 1;
    sqlite3_result_int64(ctx, position);
}

// The text of a value; a number with decimals is written in the French form ("1,5"), as the old engine wrote
// it under the users' regional settings.
void cstr(sqlite3_context* ctx, int, sqlite3_value** args)
{
    switch (sqlite3_value_type(args[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_FLOAT: {
        QLocale francais(QLocale::French, QLocale::France);
        francais.setNumberOptions(QLocale::OmitGroupSeparator);
        resultat(ctx, francais.toString(sqlite3_value_double(args[0]), 'g', 15));
        return;
    }
    default:
        resultat(ctx, texte(args[0]));
        return;
    }
}

void convertirEntier(sqlite3_context* ctx, sqlite3_value* v, qint64 min, qint64 max)
{
    if (estNul(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!nombre(v)) {
        sqlite3_result_error(ctx, kIncompatibilite, -1);
        return;
    }
    const auto n = entier(v, min, max);
    if (!n) {
        sqlite3_result_error(ctx, kDepassement, -1);
        return;
    }
    sqlite3_result_int64(ctx, *n);
}

void cint(sqlite3_context* ctx, int, sqlite3_value** args)
{
    convertirEntier(ctx, args[0], std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
}

void clng(sqlite3_context* ctx, int, sqlite3_value** args)
{
    convertirEntier(ctx, args[0], std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}

struct Fonction
{
    const char* nom;
    int arguments;
    void (*corps)(sqlite3_context*, int, sqlite3_value**);
};

const Fonction kFonctions[] = {
    {"Mid", 2, &mid},     {"Mid", 3, &mid},     {"Left", 2, &left}, {"Right", 2, &right}, {"Len", 1, &len},
    {"UCase", 1, &ucase}, {"LCase", 1, &lcase}, {"Val", 1, &val},   {"Nz", 1, &nz},       {"Nz", 2, &nz},
    {"InStr", 3, &instr}, {"InStr", 4, &instr}, {"CStr", 1, &cstr}, {"CInt", 1, &cint},   {"CLng", 1, &clng},
};

} // namespace

namespace FonctionsSql {

void installer(sqlite3* base)
{
    for (const Fonction& f : kFonctions)
        sqlite3_create_function_v2(base, f.nom, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.corps,
                                   nullptr, nullptr, nullptr);
}

} // namespace FonctionsSql
