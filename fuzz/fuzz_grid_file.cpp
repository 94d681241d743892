// Grid file reader.
#include "GridFile.h"
#include "Session.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    zeltran::GridData g;
    if (zeltran::ParseGridFile(bytes, QStringLiteral("fuzz.grd"), g).ok()) {
        zeltran::Session s;
        zeltran::ApplyGrid(s, g);
        zeltran::GridData back;
        if (!zeltran::ParseGridFile(zeltran::FormatGridFile(g), QStringLiteral("fuzz.grd"), back).ok())
            __builtin_trap();
    }
    return 0;
}
