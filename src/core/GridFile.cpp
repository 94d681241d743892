#include "GridFile.h"

#include "MessageBox.h"
#include "SharedRoutines.h"
#include "TextFile.h"

#include <QFileInfo>

#include <cmath>

namespace zeltran {

bool SplitGridLine(const QString& line, QString& fileName, QString& comment) {
    const QString trimmed = line.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    // A file name of at most 12 characters must be followed by a blank.
    if (trimmed.isEmpty() || blank < 0 || blank + 1 > 13) {
        MessageBox::error(QStringLiteral("Wrong format of grid file name line") + trimmed);
        return false;
    }
    fileName = trimmed.left(blank);
    comment = trimmed.mid(blank + 1).left(255);
    return true;
}

Status ParseGridFile(const QByteArray& bytes, const QString& fileName, GridData& out) {
    const Status unreadable = Status::failure(QStringLiteral("Cannot read file ") + fileName);
    const QStringList lines = SplitLines(bytes);
    if (lines.isEmpty())
        return unreadable;
    const auto counts = LeadingIntegers(lines[0], 4);
    if (!counts)
        return unreadable;
    const long long spokes = (*counts)[0], rings = (*counts)[1], points = (*counts)[2],
                    sequences = (*counts)[3];
    if (spokes < 2 || spokes > MaxSpokes || rings < 2 || rings > MaxRings ||
        points < MinGridPoints || points > MaxGridPoints || sequences < 1 ||
        sequences > MaxSequences)
        return Status::failure(QStringLiteral("Bad grid file ") + fileName);

    GridData g;
    g.numSpokes = int(spokes);
    g.numRings = int(rings);
    g.pointsPerSeq = int(points);
    g.numSequences = int(sequences);
    if (lines.size() < 2)
        return unreadable;
    const auto radii = LeadingReals(lines[1], g.numRings);
    if (!radii)
        return unreadable;
    double inner = 0; // the centre
    for (double r : *radii) {
        // Radii are relative to the outermost one: rings must lie outward in
        // order, or nodes land beyond the rim or on another ring. And every
        // radius must be a whole number, as the grid writer keeps it, so that
        // a grid read is a grid written back the same.
        if (!(r > inner) || r > 1e6 || r != std::nearbyint(r))
            return Status::failure(QStringLiteral("Bad grid file ") + fileName);
        g.radii.append(float(r));
        inner = r;
    }

    int lineNo = 2;
    for (int seq = 0; seq < g.numSequences; ++seq) {
        QList<TGridPoint> pts;
        for (int k = 0; k < g.pointsPerSeq; ++k, ++lineNo) {
            if (lineNo >= lines.size())
                return unreadable;
            const auto pt = LeadingIntegers(lines[lineNo], 2);
            if (!pt)
                return unreadable;
            // A point off the wheel would index past the spoke and ring
            // tables wherever it is drawn or scored.
            if ((*pt)[0] < 1 || (*pt)[0] > g.numSpokes || (*pt)[1] < 0 || (*pt)[1] > g.numRings)
                return Status::failure(QStringLiteral("Bad grid file ") + fileName);
            pts.append(TGridPoint{int32_t((*pt)[0]), int32_t((*pt)[1])});
        }
        g.sequences.append(pts);
    }
    out = g;
    return {};
}

void ApplyGrid(Session& s, const GridData& g) {
    s.NumSpokes = uint8_t(g.numSpokes);
    s.NumRings = uint8_t(g.numRings);
    s.NumGridPoints = g.pointsPerSeq;
    s.NumSequences = uint8_t(g.numSequences);
    for (int r = 0; r < g.numRings && r < MaxRings; ++r)
        s.RingRadius[r + 1] = g.radii[r];
    for (int seq = 0; seq < g.numSequences && seq < MaxSequences; ++seq)
        for (int k = 0; k < g.pointsPerSeq && k < MaxGridPoints; ++k)
            s.GridPoints[seq + 1][k + 1] = g.sequences[seq][k];
    ComputeWheelGeometry(s);
}

Status ReadGridFile(Session& s) {
    const auto bytes = ReadWholeFile(s.filePath(s.GridFileName));
    if (!bytes)
        return Status::failure(QStringLiteral("Cannot read file ") + s.GridFileName);
    GridData g;
    Status st = ParseGridFile(*bytes, s.GridFileName, g);
    if (!st)
        return st;
    ApplyGrid(s, g);
    return {};
}

QByteArray FormatGridFile(const GridData& g) {
    QByteArray out;
    out +=
        QString::asprintf("%4d%4d%5d%4d\n", g.numSpokes, g.numRings, g.pointsPerSeq, g.numSequences)
            .toLatin1();
    for (float r : g.radii) {
        // A radius wider than its field still gets a blank before it.
        QByteArray field = QString::asprintf("%5.0f", double(r)).toLatin1();
        if (!field.startsWith(' '))
            field.prepend(' ');
        out += field;
    }
    out += '\n';
    for (const auto& seq : g.sequences)
        for (const TGridPoint& p : seq)
            out += QString::asprintf("%5d%5d\n", p.Spoke, p.Ring).toLatin1();
    return out;
}

bool WriteGridFile(const QString& path, const GridData& grid) {
    if (!WriteFileAtomically(path, FormatGridFile(grid))) {
        MessageBox::error(QStringLiteral("Cannot write grid file"));
        return false;
    }
    return true;
}

} // namespace zeltran
