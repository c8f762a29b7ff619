#pragma once

struct sqlite3;

// The text and number functions of the old engine that the users' saved queries call, with their old
// meanings: positions count from 1, Val reads the number a text begins with, Nz gives its second argument (or
// an empty text) for a missing value. Every function gives NULL for a NULL argument, except Nz. SQLite's own
// trim, iif and two-argument instr already answer as the old ones did; LEFT( and RIGHT(, which SQLite reads as
// join keywords, are reached as "LEFT"( and "RIGHT"(.
namespace FonctionsSql {

// Registers Mid, Left, Right, Len, UCase, LCase, Val, Nz, InStr (start, text, searched), CStr, CInt and CLng on
// the connection.
void installer(sqlite3* base);

} // namespace FonctionsSql
