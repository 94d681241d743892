// ASCII test file reader. Whatever it accepts must be writable again, and
// the written file must read back to the same test: export(read(export(x)))
// equals export(x), but that trials whose places differ by less than the
// file's 0.1 degree may change places among their phase's lines.
#include "AsciiExport.h"
#include "AsciiImport.h"
#include "DataBase.h"
#include "DateTimeValue.h"
#include "FloatText.h"
#include "Session.h"
#include "StoredTests.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

using namespace zeltran;

namespace {

// The stored test and the personal row that storing the import would make.
StoredTest storedFrom(const AsciiTest& t) {
    const ImportHeader& h = t.Header;
    StoredTest st = StoredTestOfHeader(h, 1);
    st.FirstName = t.FirstName;
    st.LastName = t.LastName;
    st.PersIndex = 1;
    // The reals as the data base gives them back.
    st.SizeAdjus = FloatAsDecimal(h.SizeAdjust);
    st.OptCorrec = FloatAsDecimal(h.OptCorrection);
    st.Distance = FloatAsDecimal(h.Distance);
    st.FieldSize = FloatAsDecimal(h.FieldSize);
    st.WheelSize = FloatAsDecimal(h.WheelSize);
    st.Contrast = FloatAsDecimal(h.Contrast);
    st.StimDuration = FloatAsDecimal(h.StimDuration);
    return st;
}

std::optional<PersonalDetails> personalFrom(const AsciiTest& t) {
    const ImportPersonal& p = t.Header.ImportPersonal;
    if (p.Count < 1)
        return std::nullopt;
    PersonalDetails d;
    d.BirthDate = p.BirthDate == NoDateValue ? QDate() : DateFromDays(p.BirthDate);
    d.Address = p.Address;
    d.PhoneNum = p.PhoneNum;
    d.RefPhysic = p.RefPhysic;
    d.Diagnosis = p.Diagnosis;
    d.Comments = p.Comments;
    d.PrevTests = p.PrevTests;
    return d;
}

QByteArray written(Session& s, const AsciiTest& t) {
    ApplyAsciiTest(s, t);
    for (int p = 0; p < NumPhases; ++p)
        if (s.rec.PhaseTrialCount[p] > MaxTrials)
            __builtin_trap();
    return AsciiTestText(s, storedFrom(t), {}, personalFrom(t));
}

// The file's lines with the trial lines sorted as text (phase first).
QList<QByteArray> comparable(const QByteArray& file, const AsciiTest& t) {
    QList<QByteArray> lines = file.split('\n');
    int trials = 0;
    for (int n : t.Counts)
        trials += n;
    const qsizetype first = 22;
    if (lines.size() >= first + trials)
        std::sort(lines.begin() + first, lines.begin() + first + trials);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<AsciiTest> test = ReadAsciiTest(bytes);
    if (!test)
        return 0;
    Session s;
    const QByteArray first = written(s, *test);
    const std::optional<AsciiTest> again = ReadAsciiTest(first);
    if (!again)
        __builtin_trap(); // a file of ours that we refuse
    if (comparable(written(s, *again), *again) != comparable(first, *test))
        __builtin_trap(); // the exchange changes the test
    return 0;
}
