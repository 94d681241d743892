// Session.ini reader.
#include "Session.h"
#include "SessionFile.h"

#include <QByteArray>

// Any input the parser accepts is formatted and parsed again into a fresh Session; if that text is
// refused, the trap makes the fuzzer keep the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zeltran::Session s;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (zeltran::ParseSessionIni(s, bytes).ok()) {
        // Whatever was accepted must write and read back.
        const QByteArray text = zeltran::FormatSessionIni(s);
        zeltran::Session again;
        if (!zeltran::ParseSessionIni(again, text).ok())
            __builtin_trap();
    }
    return 0;
}
