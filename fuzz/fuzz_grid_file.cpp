// Grid file reader. Every grid it takes is one the writer writes back to a
// file that reads the same: the same counts, radii and points, and the same
// text once more.
#include "GridFile.h"
#include "Session.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    zeltran::GridData g;
    if (zeltran::ParseGridFile(bytes, QStringLiteral("fuzz.grd"), g).ok()) {
        zeltran::Session s;
        zeltran::ApplyGrid(s, g);
        const QByteArray written = zeltran::FormatGridFile(g);
        zeltran::GridData back;
        if (!zeltran::ParseGridFile(written, QStringLiteral("fuzz.grd"), back).ok())
            __builtin_trap();
        if (back.numSpokes != g.numSpokes || back.numRings != g.numRings ||
            back.pointsPerSeq != g.pointsPerSeq || back.numSequences != g.numSequences ||
            back.radii != g.radii || back.sequences != g.sequences ||
            zeltran::FormatGridFile(back) != written)
            __builtin_trap();
    }
    return 0;
}
