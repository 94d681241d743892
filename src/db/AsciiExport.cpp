#include "AsciiExport.h"

#include "DataBase.h"
#include "DateTimeValue.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "StoredTests.h"
#include "TextFile.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zeltran {

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// A value that must stay on its own line: line breaks become blanks.
QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A memo written line by line; its line breaks, whatever their kind, become
// the file's. A line that reads "FieldEnd" would end the value early on
// reading: it gets a blank after it.
QString memoLines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    for (QString& l : lines)
        if (l == QLatin1String("FieldEnd"))
            l += QLatin1Char(' ');
    return lines.join(LineEnd);
}

} // namespace

QString ScientificReal(double value) {
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral(" 0.00000000000000E+0000");
    // std::to_chars writes a point whatever the process's locale; the
    // reader takes nothing else.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value),
                                 std::chars_format::scientific, 14);
    *r.ptr = '\0';
    const char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    return QString::asprintf("%c%.*sE%c%04d", value < 0 ? '-' : ' ', int(e - buf), buf,
                             exponent < 0 ? '-' : '+', std::abs(exponent));
}

QString TrialLine(int phase, double eccentric, double direction, double letSize, int score,
                  const QString& shown, const QString& answer) {
    // Numbers are read as blank-separated tokens: a value that fills its
    // field (an eccentricity of 100 or more, say) keeps a blank before it,
    // so that it never runs into the field before.
    const auto field = [](const char* format, auto value) {
        QString text = QString::asprintf(format, value);
        // A value that rounds to zero is written as zero, without a sign.
        if (text.trimmed() == QLatin1String("-0.0"))
            text = QString::asprintf(format, decltype(value)(0));
        if (!text.startsWith(QLatin1Char(' ')))
            text.prepend(QLatin1Char(' '));
        return text;
    };
    return QString::asprintf("%2d", phase) + field("%5.1f", eccentric) + field("%7.1f", direction) +
           field("%6.1f", letSize) + field("%3d", score) +
           oneLine(FitText(shown)).rightJustified(6) + oneLine(FitText(answer)).rightJustified(5);
}

QByteArray AsciiTestText(Session& s, const StoredTest& t, const ExportName& name,
                         const std::optional<PersonalDetails>& personal) {
    QString out;
    const auto line = [&out](const QString& text) { out += text + LineEnd; };
    const auto field = [&](int column) { line(oneLine(TestFieldText(t, column))); };

    field(ColTestNum);
    if (name.Hide) {
        line(QStringLiteral("ID:") + QString::number(name.Pseudonym));
        line(oneLine(name.Comment.left(ExportCommentWidth)));
        line(QStringLiteral("0")); // no patient number
    } else {
        field(ColFirstName);
        field(ColLastName);
        field(ColPersIndex);
    }
    line(ScientificReal(DaysFromDate(t.Date)));
    for (int c = ColTime; c < NumTestColumns; ++c)
        field(c);

    const TestRecord& rec = s.rec;
    QString counts;
    for (int p = 0; p < NumPhases; ++p)
        counts += QString::asprintf("%4d", std::min<int>(rec.PhaseTrialCount[p], MaxTrials));
    line(counts);
    for (int p = 0; p < NumPhases; ++p) {
        SortTrials(s, p);
        const int count = std::min<int>(rec.PhaseTrialCount[p], MaxTrials);
        for (int i = 0; i < count; ++i) {
            const int k = rec.TrialOrder[i];
            line(TrialLine(p, rec.TrialPos[p][k].Eccentric, rec.TrialPos[p][k].Direction,
                           rec.TrialLetSize[p][k], rec.TrialScore[p][k], rec.TrialShown[p][k],
                           rec.TrialAnswer[p][k]));
        }
    }

    std::optional<PersonalDetails> written = personal;
    if (written && name.Hide) {
        // The diagnosis only; without one there is nothing to write.
        PersonalDetails kept;
        kept.Diagnosis = written->Diagnosis;
        written = kept.Diagnosis.isEmpty() ? std::nullopt : std::optional(kept);
    }
    if (!written) {
        line(QStringLiteral("0"));
    } else {
        const QString fieldEnd = QStringLiteral("FieldEnd");
        line(QStringLiteral("1"));
        line(ScientificReal(DaysFromDate(written->BirthDate)));
        line(fieldEnd);
        line(memoLines(written->Address));
        line(fieldEnd);
        line(oneLine(written->PhoneNum));
        line(fieldEnd);
        line(oneLine(written->RefPhysic));
        line(fieldEnd);
        for (const QString* memo : {&written->Diagnosis, &written->Comments, &written->PrevTests}) {
            line(memoLines(*memo));
            line(fieldEnd);
        }
    }
    return out.toUtf8();
}

QList<int> ExportPseudonyms(const QList<int32_t>& persIndexes) {
    QList<int32_t> seen;
    QList<int> out;
    for (const int32_t p : persIndexes) {
        if (!seen.contains(p))
            seen << p;
        out << int(seen.indexOf(p)) + 1;
    }
    return out;
}

QStringList ExportFileNames(const QString& chosen, int count) {
    // The extension is what follows the last point of the file's own name.
    QString base = chosen;
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > slash + 1)
        base.truncate(dot);
    QStringList out;
    if (count == 1)
        out << base + QStringLiteral(".txt");
    else
        for (int i = 0; i < count; ++i)
            out << base + QString::number(i) + QStringLiteral(".txt");
    return out;
}

Status WriteAsciiTest(DataBase& db, Session& s, const StoredTest& t, const ExportName& name,
                      const QString& path) {
    // Never written over (nor opened): a data base file is SQLite's alone.
    if (db.isDataBaseFile(path))
        return Status::failure(QStringLiteral("%1 is a file of the data base").arg(path));
    const std::optional<PersonalDetails> personal =
        s.PersonalAvailable ? db.LoadPersonal(t.PersIndex) : std::nullopt;
    if (!WriteFileAtomically(path, AsciiTestText(s, t, name, personal)))
        return Status::failure(QStringLiteral("cannot write %1").arg(path));
    return {};
}

} // namespace zeltran
