#pragma once
// Session.ini and Stimuli.ini: reading at start-up, writing back.

#include "Session.h"
#include "Status.h"

#include <QByteArray>

namespace zeltran {

// The whole start-up load: Session.ini, the grid in force (always the first
// grid table entry), Stimuli.ini, the random seed and an empty test record.
// On failure the message is the one to show before the program stops.
Status LoadSession(Session& s);

// Parses Session.ini text into the session (only when all of it is good).
Status ParseSessionIni(Session& s, const QByteArray& bytes);
// The 22 lines of Session.ini, each ended by CR LF.
QByteArray FormatSessionIni(const Session& s);

// Decimals Session.ini keeps of the distance, diameter, field and wheel
// angle (line 1) and of the luminances (lines 7 to 22).
inline constexpr int SessionIniGeometryDecimals = 1;
inline constexpr int SessionIniLuminanceDecimals = 2;
// The value as Session.ini writes and the next session reads it back. A
// value put in force through this is the one the next session starts with.
float AsSessionIniKeepsIt(float value, int decimals);

// Parses Stimuli.ini text into entries 15.. of the stimuli table.
Status ParseStimuliIni(Session& s, const QByteArray& bytes);
// Fills the fixed letters of the stimuli table and the index ranges.
void InitStimulusLetters(Session& s);

// Sets the three kept menu options from the first characters of OptionFlags.
void ApplyOptionFlags(Session& s);

// Writes Session.ini into the working folder when SessionChanged is set and
// the text differs from the file's. While no data base is open the alias
// kept (DBAliasKept) is written, never an empty one. The old file is
// replaced only by a complete new one; a failure shows "Cannot write to
// disk" and returns false.
bool SaveSession(Session& s);

} // namespace zeltran
