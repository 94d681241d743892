/*
 * Turns the bytes of an ASCII test file into an AsciiTest, puts it into the session and files it
 * in the data base. decodeLines makes lines of the bytes, LineReader walks them by token, by width
 * or by whole line, and TestParser reads the header, the trial counts, the trials and the personal
 * section in that order. Any problem throws Refused, which ReadAsciiTest turns into nullopt and a
 * reason, so a caller never sees half a test. ApplyAsciiTest copies a parsed test into the
 * session's record. ImportNameAndStore then matches the name in NAMES, may insert a subject
 * through InsertImportedName, and stores through DataBase::StoreImportedTest, deleting that
 * subject again when the store fails.
 */
#include "AsciiImport.h"

#include "DataBase.h"
#include "DateTimeValue.h"
#include "MessageBox.h"
#include "Schema.h"
#include "SharedRoutines.h"
#include "TextFile.h"

#include <QStringDecoder>

#include <cmath>

namespace zeltran {

namespace {

// A reader over the lines of a file in the manner of a text file read value
// by value: numbers are blank-separated tokens found across line ends, texts
// are taken from the current position up to a width, and each header line's
// rest is skipped after its value.
class LineReader {
public:
    // The position starts at the first character of the first line; each reading call below moves
    // it forward only.
    explicit LineReader(QStringList lines) : m_lines(std::move(lines)) {}

    bool atEnd() const { return m_line >= m_lines.size(); }
    int lineNumber() const { return int(std::min<qsizetype>(m_line, m_lines.size() - 1)) + 1; }

    // The next token; nullopt at the end of the file.
    std::optional<QString> token() {
        // Blanks and line ends are skipped alike, so a number may be on a later line than
        // expected, but a token never runs across a line end. Any character up to U+0020, a tab or
        // a control character too, counts as a blank.
        while (!atEnd()) {
            const QString& l = m_lines[m_line];
            if (m_col >= l.size()) {
                nextLine();
            } else if (isBlank(l[m_col])) {
                ++m_col;
            } else {
                const qsizetype start = m_col;
                while (m_col < l.size() && !isBlank(l[m_col]))
                    ++m_col;
                return l.mid(start, m_col - start);
            }
        }
        return std::nullopt;
    }

    // Up to width characters of the current line from the position.
    QString chars(int width) {
        // The position is not moved past the line's end: mid beyond the size gives an empty text,
        // and nothing is added.
        if (atEnd())
            return {};
        const QString& l = m_lines[m_line];
        const QString out = l.mid(m_col, width);
        m_col += out.size();
        return out;
    }
    // Steps over the single separator after a trial's score, so that the shown text starts exactly
    // at its field.
    void skipChar() {
        if (!atEnd() && m_col < m_lines[m_line].size())
            ++m_col;
    }
    // The rest of the current line; the position moves to the next line.
    QString restOfLine() {
        if (atEnd())
            return {};
        // From the position to the line's end, so a header line read after a value gives only the
        // characters that follow that value.
        const QString out = m_lines[m_line].mid(m_col);
        nextLine();
        return out;
    }
    void nextLine() {
        // At the end this does nothing, so atEnd stays true and lineNumber stays on the last line.
        if (!atEnd()) {
            ++m_line;
            m_col = 0;
        }
    }

private:
    static bool isBlank(QChar c) { return c.unicode() <= 0x20; }

    QStringList m_lines;
    // Equals m_lines.size() once every line is read; that is the state atEnd tests.
    qsizetype m_line = 0;
    qsizetype m_col = 0;
};

// Refusal of the file with a reason.
struct Refused {
    QString why;
};

// The whole file is decoded as UTF-8 first; if any byte sequence is not valid UTF-8, the whole
// file is read again as Latin-1, so every byte still gives a character. A leading byte order mark
// is dropped.
QStringList decodeLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes); // files of older systems
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines end with CR LF, LF or a lone CR, as the writer splits memos; a
    // final line end does not start another line.
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // For example "a\r\nb\rc\n" gives "a", "b", "c", and "a\n\nb" gives "a", "", "b": an empty
    // line in the middle is kept, but after the last line end start equals n and the loop stops.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        lines << text.mid(start, end - start);
        // CR LF is taken as one line end by stepping over the LF; any other CR or LF ends a line
        // by itself.
        if (end + 1 < n && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return lines;
}

class TestParser {
public:
    explicit TestParser(LineReader& in) : m_in(in) {}

    AsciiTest parse() {
        AsciiTest t;
        ImportHeader& h = t.Header;
        // The file's test number is not kept: storing gives the test a new number from
        // DataBase::freeTestNumber.
        skipLine("the test number");
        // The writer puts "0" for an empty name (files and older systems
        // rely on it): read back as the empty name it stands for.
        const auto name = [](const QString& line) {
            return line == QLatin1String("0") ? QString() : line;
        };
        t.FirstName = name(wholeLine("the first name"));
        t.LastName = name(wholeLine("the last name"));
        skipLine("the patient ID");
        // The date's token is read from the line after the patient ID; nextLine then drops the
        // rest of that line, so the time is taken from the start of the next one.
        h.Date = date(real("the date"), "the date");
        m_in.nextLine();
        // Texts are cut to the widths of their columns, so a longer time or duration loses its end
        // here rather than in the data base.
        h.Time = text(schema::TimeWidth, "the time");
        h.Duration = text(schema::DurationTextWidth, "the test duration");
        h.Eye = text(1, "the eye");
        h.Dilated = text(1, "the dilation");
        h.SizeAdjust = floatLine("the size adjustment");
        h.OptCorrection = floatLine("the optical correction");
        h.Distance = floatLine("the viewing distance");
        h.FieldSize = floatLine("the field size");
        h.WheelSize = floatLine("the wheel size");
        h.Contrast = floatLine("the contrast");
        h.StimDuration = floatLine("the stimulus duration");
        h.StimulType = text(1, "the stimulus type");
        h.Backgr = grayLine("the background");
        h.Foregr = grayLine("the foreground");
        h.ConstSize = text(1, "the constant letter size");
        h.Parafoveal = text(1, "the parafoveal ring");

        // Five counts, one per phase, read as blank-separated tokens; a count above MaxTrials is
        // refused because each phase has only MaxTrials trial slots.
        for (int p = 0; p < NumPhases; ++p) {
            const long long n = integer("the trial counts");
            if (n < 0 || n > MaxTrials)
                refuse(QStringLiteral("phase %1 has %2 trials; a phase holds 0 to %3")
                           .arg(p)
                           .arg(n)
                           .arg(MaxTrials));
            t.Counts[p] = int(n);
        }
        // Skips anything after the last count on that line, so the first trial starts on a new
        // line.
        m_in.nextLine();

        for (int p = 0; p < NumPhases; ++p) {
            for (int k = 0; k < t.Counts[p]; ++k) {
                const QString what = QStringLiteral("trial %1 of phase %2").arg(k + 1).arg(p);
                // Each trial line starts with its phase. If the counts disagree with the lines,
                // for example phase 0 counts 3 but has only 2 lines, the third read finds phase 1
                // and the file is refused.
                const long long phase = integer(what);
                if (phase != p)
                    refuse(
                        QStringLiteral("a line of phase %1 where %2 belongs").arg(phase).arg(what));
                AsciiTest::Trial& tr = t.Trials[p][k];
                // Eccentricity and direction are stored as floats and so are checked for float
                // range; the letter size stays a double.
                tr.Eccentric = toFloat(real(what), what);
                tr.Direction = toFloat(real(what), what);
                tr.LetSize = real(what);
                const long long score = integer(what);
                // A score outside -1..3 is brought to the nearer end, 7 becoming 3, rather than
                // refused.
                tr.Score = ScoreCode(int(std::clamp<long long>(score, -1, 3)));
                m_in.skipChar();
                // Shown and answer each take up to MaxTextLen characters from the position, with
                // surrounding blanks trimmed; a short line gives an empty text.
                tr.Shown = m_in.chars(MaxTextLen).trimmed();
                tr.Answer = m_in.chars(MaxTextLen).trimmed();
                m_in.nextLine();
            }
        }

        // The personal section; a file may end right after its trials.
        ImportPersonal& pers = h.ImportPersonal;
        // A file that ends right after its trials has no token here and gets count 0. A count that
        // does not fit in int32 is clamped, and a count of 0 or below leaves the personal values
        // unread.
        const std::optional<QString> count = m_in.token();
        pers.Count = count ? int32_t(std::clamp<long long>(integerOf(*count, "the personal count"),
                                                           INT32_MIN, INT32_MAX))
                           : 0;
        if (pers.Count > 0) {
            const std::optional<QString> birth = m_in.token();
            // A missing birth date token gives 0 rather than a refusal.
            pers.BirthDate = birth ? date(realOf(*birth, "the birth date"), "the birth date") : 0;
            // The first call drops the rest of the birth date's line and the second skips its
            // FieldEnd line, which is not checked.
            m_in.nextLine();
            m_in.nextLine(); // its FieldEnd
            pers.Address = untilFieldEnd();
            // Phone and physician are one line each, and the line after each is skipped as its
            // FieldEnd without being looked at.
            pers.PhoneNum = m_in.restOfLine();
            m_in.nextLine();
            pers.RefPhysic = m_in.restOfLine();
            m_in.nextLine();
            // Diagnosis, comments and previous tests may span lines, so each is read up to its own
            // FieldEnd.
            pers.Diagnosis = untilFieldEnd();
            pers.Comments = untilFieldEnd();
            pers.PrevTests = untilFieldEnd();
        }
        return t;
    }

private:
    [[noreturn]] void refuse(const QString& why) {
        // The line number is that of the reader's current position, which may already be past the
        // line at fault when the fault is a missing token.
        throw Refused{QStringLiteral("line %1: %2").arg(m_in.lineNumber()).arg(why)};
    }
    // Two overloads, so that fixed descriptions and built ones such as "trial 3 of phase 1" can
    // both be passed.
    [[noreturn]] void ended(const char* what) {
        throw Refused{QStringLiteral("the file ends before %1").arg(QLatin1String(what))};
    }
    [[noreturn]] void ended(const QString& what) {
        throw Refused{QStringLiteral("the file ends before %1").arg(what)};
    }

    void skipLine(const char* what) {
        if (m_in.atEnd())
            ended(what);
        m_in.nextLine();
    }
    QString wholeLine(const char* what) {
        if (m_in.atEnd())
            ended(what);
        return m_in.restOfLine();
    }
    // A text from the start of its line up to its width; the rest is skipped.
    QString text(int width, const char* what) {
        if (m_in.atEnd())
            ended(what);
        const QString out = m_in.chars(width);
        m_in.nextLine();
        return out;
    }
    template <typename What> QString nextToken(const What& what) {
        const std::optional<QString> tok = m_in.token();
        if (!tok)
            ended(what);
        return *tok;
    }
    // Templated on the description's type so that both plain C strings and QString descriptions
    // name the field in the reason.
    template <typename What> double realOf(const QString& tok, const What& what) {
        const std::optional<double> v = ParseReal(tok);
        if (!v)
            refuse(QStringLiteral("\"%1\" is not a number (%2)").arg(tok, QString(what)));
        return *v;
    }
    template <typename What> long long integerOf(const QString& tok, const What& what) {
        const std::optional<long long> v = ParseInteger(tok);
        if (!v)
            refuse(QStringLiteral("\"%1\" is not a whole number (%2)").arg(tok, QString(what)));
        return *v;
    }
    template <typename What> double real(const What& what) { return realOf(nextToken(what), what); }
    template <typename What> long long integer(const What& what) {
        return integerOf(nextToken(what), what);
    }
    template <typename What> float toFloat(double v, const What& what) {
        // A double beyond float range, such as 1e40, becomes infinite when narrowed and is refused
        // instead of being stored.
        if (std::isinf(float(v)))
            refuse(QStringLiteral("%1 is out of range (%2)").arg(v).arg(QString(what)));
        return float(v);
    }
    double date(double days, const char* what) {
        // NoDateValue stands for no date and is accepted; any other day count must give a valid
        // QDate.
        if (days != NoDateValue && !DateFromDays(days).isValid())
            refuse(QStringLiteral("%1 is not a date (%2)").arg(days).arg(QLatin1String(what)));
        return days;
    }
    float floatLine(const char* what) {
        const float v = toFloat(real(what), what);
        m_in.nextLine();
        return v;
    }
    int32_t grayLine(const char* what) {
        const long long v = integer(what);
        // Accepts 0 to NumGrayLevels - 1.
        if (v < 0 || v >= NumGrayLevels)
            refuse(QStringLiteral("%1 is not a gray level 0 to 15 (%2)")
                       .arg(v)
                       .arg(QLatin1String(what)));
        m_in.nextLine();
        return int32_t(v);
    }
    // Whole lines up to a line "FieldEnd", which is consumed, or to the end
    // of the file; the value keeps the line breaks between its lines only.
    QString untilFieldEnd() {
        QStringList lines;
        while (!m_in.atEnd()) {
            const QString l = m_in.restOfLine();
            if (l == QLatin1String("FieldEnd"))
                break;
            lines << l;
        }
        return lines.join(QLatin1Char('\n'));
    }

    // The parser only reads through this reference; ReadAsciiTest owns the reader for the whole
    // parse.
    LineReader& m_in;
};

} // namespace

std::optional<AsciiTest> ReadAsciiTest(const QByteArray& bytes, QString* why) {
    LineReader in(decodeLines(bytes));
    // Only Refused is caught; any other exception still leaves the function.
    try {
        return TestParser(in).parse();
    } catch (const Refused& r) {
        // why may be null when the caller needs no reason.
        if (why)
            *why = r.why;
        return std::nullopt;
    }
}

void ApplyAsciiTest(Session& s, const AsciiTest& test) {
    s.FirstName = test.FirstName;
    s.LastName = test.LastName;
    s.ImportHeader = test.Header;
    // Emptied first so that no trial of an earlier test stays in a slot beyond the new counts.
    ResetTestRecord(s);
    TestRecord& rec = s.rec;
    for (int p = 0; p < NumPhases; ++p) {
        // The count is clamped again, so a Counts value outside 0..MaxTrials can never index
        // beyond the arrays.
        const int n = std::clamp(test.Counts[p], 0, MaxTrials);
        // Record slots start at 1 while the parsed trials start at 0: trial k of the record is
        // Trials[p][k - 1].
        for (int k = 1; k <= n; ++k) {
            const AsciiTest::Trial& tr = test.Trials[p][k - 1];
            // TrialPosition is built with the direction first, then the eccentricity.
            rec.TrialPos[p][k] = TrialPosition{tr.Direction, tr.Eccentric};
            rec.TrialLetSize[p][k] = tr.LetSize;
            rec.TrialScore[p][k] = tr.Score;
            rec.TrialShown[p][k] = tr.Shown;
            rec.TrialAnswer[p][k] = tr.Answer;
        }
        rec.PhaseTrialCount[p] = uint8_t(n);
    }
}

QString CannotProcessText(const QString& fileName) {
    return QStringLiteral("Can not process ") + fileName;
}

bool InsertImportedName(DataBase& db, Session& s, const QString& fileName) {
    // Copied first: InsertSubject takes the last name from the session and clears it while
    // inserting.
    const QString firstName = s.FirstName;
    const int32_t p = db.InsertSubject(firstName);
    // InsertSubject returns 0 both on failure and for a row without a last name.
    if (p == 0)
        return false; // the message is shown; nothing was kept
    s.PersIndex = p;
    const ImportPersonal& ip = s.ImportHeader.ImportPersonal;
    // The file's personal section is kept only when the data base has a personal table and the
    // file had a section (count 1 or more).
    if (s.PersonalAvailable && ip.Count >= 1) {
        PersonalDetails d;
        // NoDateValue becomes an invalid QDate, which personalValues writes as NULL.
        d.BirthDate = ip.BirthDate == NoDateValue ? QDate() : DateFromDays(ip.BirthDate);
        d.Address = ip.Address;
        d.PhoneNum = ip.PhoneNum;
        d.RefPhysic = ip.RefPhysic;
        d.Diagnosis = ip.Diagnosis;
        d.Comments = ip.Comments;
        d.PrevTests = ip.PrevTests;
        // AppendPersonal runs outside any transaction and shows nothing itself, so the message and
        // the removal of the new name are done here.
        if (Status st = db.AppendPersonal(p, d); !st) {
            // Said with its reason, as every "Can not process".
            MessageBox::show(
                CannotProcessText(fileName) + QStringLiteral("\n\r") + st.message() +
                    (db.lastError().isEmpty() ? QString() : QStringLiteral(": ") + db.lastError()),
                MessageBox::Kind::Error);
            // DeleteSubject removes the name, and any tests or personal row under it, in one
            // transaction and shows its own message if that fails.
            db.DeleteSubject(p);
            s.PersIndex = 0;
            return false;
        }
    }
    return true;
}

ImportOutcome ImportNameAndStore(DataBase& db, Session& s, const QString& fileName,
                                 const ImportAsker& ask) {
    // Every exit without storing goes through this, so the imported trials never stay in the
    // record for a later save.
    const auto notStored = [&s] {
        ResetTestRecord(s);
        return ImportOutcome::NotStored;
    };
    // Without an alias or an open data base nothing can be matched or stored.
    if (s.DBAlias.isEmpty() || !db.isOpen())
        return notStored();
    // Cleared so that a matched subject is taken from Query1, or the new one from
    // InsertImportedName, and never a number left over from earlier.
    s.PersIndex = 0;
    if (s.LastName.trimmed().isEmpty()) {
        MessageBox::show(QStringLiteral("No Last Name in import file"), MessageBox::Kind::Warning);
        return notStored();
    }
    QStringList lines{QStringLiteral("Select * From \"NAMES\" Where "),
                      QStringLiteral(" (LAST_NAME = :LastName)")};
    // The name is compared as it would be stored: trimmed, cut to the column width and with its
    // first letter upper-cased, so " smith" matches "Smith".
    QVariantMap params{{QStringLiteral("LastName"), FitName(s.LastName, schema::LastNameWidth)}};
    // Without a first name only the last name is matched, so every subject with that last name is
    // a match.
    if (!s.FirstName.isEmpty()) {
        lines << QStringLiteral("and (FIRST_NAME = :FirstName)");
        params.insert(QStringLiteral("FirstName"), FitName(s.FirstName, schema::FirstNameWidth));
    }
    if (QString why; !db.OpenQuery1(lines, params, &why)) {
        // Whether the name is there is not known: nothing is offered.
        MessageBox::show(UnableToReadText(why), MessageBox::Kind::Error);
        return notStored();
    }

    const auto asked = [&ask](ImportQuestion q, const QString& text) -> std::optional<bool> {
        // Without an asker the Yes/No box answers, which never gives nullopt.
        return ask ? ask(q, text) : std::optional<bool>(MessageBox::askYesNo(text));
    };
    const QString name = s.FirstName + QLatin1Char(' ') + s.LastName;
    const qsizetype matches = db.Query1.Rows.size();
    bool insert = false;
    if (matches == 0) {
        const std::optional<bool> answer =
            asked(ImportQuestion::InsertNewName,
                  name + QStringLiteral(" is not in the data base. Do you want to insert "
                                        "this name?"));
        if (!answer.value_or(false))
            return notStored();
        insert = true;
    } else {
        const std::optional<bool> answer =
            asked(ImportQuestion::InsertAnyway,
                  QStringLiteral("Name ") + name +
                      QStringLiteral(" is in the Data Base\n\rDo you want to insert this "
                                     "name anyway with another ID?"));
        // No answer stops the import; Yes inserts a new subject; No stores under the match, chosen
        // later when there are several.
        if (!answer)
            return notStored();
        insert = *answer;
        // Query1 stays open with its rows and the trials stay in the record, for StoreImportedTest
        // once one row is made current.
        if (!insert && matches > 1)
            return ImportOutcome::ChooseName;
    }
    int32_t inserted = 0;
    if (insert) {
        db.Query1.close();
        // The new subject's number is kept in s.PersIndex, so StoreImportedTest files the test
        // under it and not under a matched row.
        if (!InsertImportedName(db, s, fileName))
            return notStored();
        inserted = s.PersIndex;
    }
    // With one match and No, s.PersIndex is still 0 here and StoreImportedTest takes the subject
    // from Query1's current row, its first.
    if (!db.StoreImportedTest()) {
        // Nothing of the test was kept; neither is the subject made for it.
        if (inserted != 0)
            db.DeleteSubject(inserted);
        return notStored();
    }
    // Said once it is true: the number actually given.
    MessageBox::show(QStringLiteral("The imported test was saved as # %1").arg(s.newTest - 1));
    return ImportOutcome::Stored;
}

} // namespace zeltran
