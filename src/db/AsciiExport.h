#pragma once
// The ASCII test file: one stored test as plain text lines ended by CR LF,
// for use outside the program and for moving tests between data bases
// (AsciiImport reads it back).
//
//   lines 1-21  the header, one field a line, in the retrieve grid's order
//               (the date as a scientific real)
//   line 22     the trial counts of the phases 0..4, four columns each
//   then        one 34-column line a trial, phase by phase, each phase by
//               eccentricity, then direction
//   last        the personal section: "0", or "1" and the seven personal
//               values, each followed by a line "FieldEnd"
//
// Numbers are always written with a point.

#include "Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zeltran {

class DataBase;
class Session;
struct PersonalDetails;
struct StoredTest;

inline constexpr int ExportCommentWidth = 40;

// How the subject is named in the file: by name, or hidden. A hidden name
// leaves nothing in the file that identifies the person: "ID:" and a
// pseudonym (the subject's number within this export, ExportPseudonyms) for
// the first name, the comment (the label) for the last name, "0" for the
// patient number, and of the personal section only the diagnosis (the
// clinical finding a study needs; birth date, address, phone, referring
// physician, and the free texts of comments and previous tests, which often
// name people, are left empty). The test number, its date and time and the
// whole test stay: they mean something only with the sender's data base.
struct ExportName {
    bool Hide = false;
    QString Comment;   // at most 40 characters are written
    int Pseudonym = 1; // of the hidden subject
};

// The pseudonyms of the subjects of exported tests, in the order of the
// export: 1 for the first subject, 2 for the next other one, ...; a subject
// keeps its pseudonym for every test of the export.
QList<int> ExportPseudonyms(const QList<int32_t>& persIndexes);

// 23 characters: a blank or "-", one digit, a point, 14 digits, "E", the
// exponent's sign and four digits: " 3.65260000000000E+0004".
QString ScientificReal(double value);

// One trial line: phase (2), eccentricity (5.1), direction (7.1), letter
// size (6.1), score (3), shown (6) and answer (5), each right-aligned; a
// number that fills its field is written with a blank before it.
QString TrialLine(int phase, double eccentric, double direction, double letSize, int score,
                  const QString& shown, const QString& answer);

// The whole file of a stored test whose trials are in the test record (the
// phases are sorted into rec.TrialOrder on the way). personal is the
// subject's personal row, nullopt when it has none or there is no table.
QByteArray AsciiTestText(Session& s, const StoredTest& t, const ExportName& name,
                         const std::optional<PersonalDetails>& personal);

// The files of count tests exported under the name chosen: its extension
// dropped, then ".txt" for one test, or the index from 0 and ".txt" for
// several ("subj.dat" -> subj0.txt, subj1.txt, ...).
QStringList ExportFileNames(const QString& chosen, int count);

// Writes the file of a test whose trials are in the test record, with the
// subject's personal section from the data base. The file is replaced only
// by a complete new one. A failure returns the driver's or the file
// system's reason; no message is shown.
Status WriteAsciiTest(DataBase& db, Session& s, const StoredTest& t, const ExportName& name,
                      const QString& path);

} // namespace zeltran
