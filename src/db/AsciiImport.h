#pragma once
// Reading an ASCII test file (the format AsciiExport writes) and storing the
// test under a matched or newly inserted subject.
//
// The reader takes the whole file or nothing: a file that ends before its
// last trial line, a token that is not a number, a phase count above 64, a
// trial line of another phase than the one being read, a value beyond its
// field (a float, a gray index 0..15, a calendar date) is refused with a
// reason, and the session is left as it was.
//
// Typical use:
//   auto test = ReadAsciiTest(bytes, &why);
//   if (!test) { MessageBox::error(CannotProcessText(path)); return; }
//   ApplyAsciiTest(s, *test);
//   switch (ImportNameAndStore(db, s, path)) { ... }

#include "ImportHeader.h"
#include "Session.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace zeltran {

class DataBase;

// One test as read from a file.
struct AsciiTest {
    QString FirstName;            // line 2, the whole line
    QString LastName;             // line 3, the whole line
    zeltran::ImportHeader Header; // with its personal section
    struct Trial {
        float Eccentric = 0;
        float Direction = 0;
        double LetSize = 0;
        uint8_t Score = 0; // already a score code
        QString Shown;
        QString Answer;
    };
    std::array<std::array<Trial, MaxTrials>, NumPhases> Trials{};
    std::array<int, NumPhases> Counts{};
};

// Parses a file's bytes (UTF-8, or Latin-1 when they are not UTF-8). On
// failure nullopt, with the line and the reason in *why.
std::optional<AsciiTest> ReadAsciiTest(const QByteArray& bytes, QString* why = nullptr);

// Puts a test read from a file into the session: FirstName, LastName,
// ImportHeader and the test record (emptied first).
void ApplyAsciiTest(Session& s, const AsciiTest& test);

// "Can not process " and the file name.
QString CannotProcessText(const QString& fileName);

// The two questions of the name matching.
enum class ImportQuestion {
    InsertNewName, // "... is not in the data base. Do you want to insert this name?"
    InsertAnyway,  // "Name ... is in the Data Base ... insert this name anyway with another ID?"
};
// Answers a question: true for Yes, false for No, nullopt to stop the
// import (nothing is stored). Without one the questions are asked through
// MessageBox.
using ImportAsker =
    std::function<std::optional<bool>(ImportQuestion question, const QString& text)>;

enum class ImportOutcome {
    Stored,     // the test is stored and the record emptied
    NotStored,  // nothing stored; the imported trials are cleared from the record
    ChooseName, // several subjects bear the name: Query1 holds them, the trials
                // wait in the record for StoreImportedTest under the one chosen
};

// Matches the imported name in NAMES and stores the test: asks whether to
// insert the name (not found) or to insert it anyway with another number
// (found), stores the test under the new or the single matching subject and
// then says "The imported test was saved as # N". A test that cannot be
// stored leaves the data base as it was: a subject inserted for it is taken
// out again. Whenever nothing is stored the imported trials are cleared, so
// that a later "Save data" cannot store them under the current subject.
ImportOutcome ImportNameAndStore(DataBase& db, Session& s, const QString& fileName,
                                 const ImportAsker& ask = {});

// Inserts the imported name (LastName, FirstName) as a new subject, with the
// file's personal section when there is a personal table; PersIndex becomes
// its number. A failure of the personal row shows "Can not process " and
// the file name and takes the name out again.
bool InsertImportedName(DataBase& db, Session& s, const QString& fileName);

} // namespace zeltran
