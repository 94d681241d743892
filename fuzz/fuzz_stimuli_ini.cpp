// Stimuli.ini reader.
#include "Session.h"
#include "SessionFile.h"

#include <QByteArray>

// After an accepted parse, it traps when the word range is reversed, ends past MaxStimuli, or
// holds a word longer than MaxTextLen, so these bounds must hold on every success.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zeltran::Session s;
    zeltran::InitStimulusLetters(s);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (zeltran::ParseStimuliIni(s, bytes).ok()) {
        if (s.WordLast < s.WordFirst || s.WordLast > zeltran::MaxStimuli)
            __builtin_trap();
        for (int i = s.WordFirst; i <= s.WordLast; ++i)
            if (s.Stimuli[i].size() > zeltran::MaxTextLen)
                __builtin_trap();
    }
    return 0;
}
