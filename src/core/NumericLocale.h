#pragma once
// The C library's number format for the whole process.

namespace zeltran {

// Qt's application object takes the user's locale for the C library as
// well, and with it a decimal comma in printf and strtod under de_DE, fr_FR
// and the like. Files, the data base and the command line must read and
// write a point whatever the desktop's language: call this right after the
// application object is made. Everything else of the locale (messages,
// character set, collation) stays the user's.
void UsePointAsDecimalSeparator();

} // namespace zeltran
