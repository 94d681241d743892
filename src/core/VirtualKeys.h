#pragma once
// Key codes as the program's algorithms use them: the classic virtual-key
// numbers (Esc 27, F1 112, Left 37, ...). Qt keys are turned into them here
// and nowhere else, so prompts, the trial loop and tests share one table.

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>

namespace zeltran {

namespace vk {
inline constexpr uint16_t None = 0; // a key with no code of its own
inline constexpr uint16_t Back = 8;
inline constexpr uint16_t Tab = 9;
inline constexpr uint16_t Clear = 12;
inline constexpr uint16_t Return = 13;
inline constexpr uint16_t Shift = 16;
inline constexpr uint16_t Control = 17;
inline constexpr uint16_t Menu = 18; // Alt
inline constexpr uint16_t Pause = 19;
inline constexpr uint16_t Capital = 20;
inline constexpr uint16_t Escape = 27;
inline constexpr uint16_t Space = 32;
inline constexpr uint16_t Prior = 33; // Page Up
inline constexpr uint16_t Next = 34;  // Page Down
inline constexpr uint16_t End = 35;
inline constexpr uint16_t Home = 36;
inline constexpr uint16_t Left = 37;
inline constexpr uint16_t Up = 38;
inline constexpr uint16_t Right = 39;
inline constexpr uint16_t Down = 40;
inline constexpr uint16_t Snapshot = 44;
inline constexpr uint16_t Insert = 45;
inline constexpr uint16_t Delete = 46;
inline constexpr uint16_t Key0 = 48; // digits 48..57
inline constexpr uint16_t KeyA = 65; // letters 65..90, their upper-case codes
inline constexpr uint16_t LWin = 91;
inline constexpr uint16_t Apps = 93;
inline constexpr uint16_t Multiply = 106;
inline constexpr uint16_t Add = 107;
inline constexpr uint16_t Subtract = 109;
inline constexpr uint16_t Decimal = 110;
inline constexpr uint16_t Divide = 111;
inline constexpr uint16_t F1 = 112; // F1..F24 are 112..135
inline constexpr uint16_t F4 = 115;
inline constexpr uint16_t NumLock = 144;
inline constexpr uint16_t ScrollLock = 145;
inline constexpr uint16_t Oem1 = 186;      // ; :
inline constexpr uint16_t OemPlus = 187;   // = +
inline constexpr uint16_t OemComma = 188;  // , <
inline constexpr uint16_t OemMinus = 189;  // - _
inline constexpr uint16_t OemPeriod = 190; // . >
inline constexpr uint16_t Oem2 = 191;      // / ?
inline constexpr uint16_t Oem3 = 192;      // ` ~
inline constexpr uint16_t Oem4 = 219;      // [ {
inline constexpr uint16_t Oem5 = 220;      // \ |
inline constexpr uint16_t Oem6 = 221;      // ] }
inline constexpr uint16_t Oem7 = 222;      // ' "
} // namespace vk

// Bits of a shift state.
struct ShiftBit {
    static constexpr uint8_t Shift = 1;
    static constexpr uint8_t Alt = 2;
    static constexpr uint8_t Ctrl = 4;
};

// One key press as the algorithms see it.
struct KeyPress {
    uint16_t key = vk::None;
    uint8_t shift = 0;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The code of a Qt key. Keypad operators keep their own codes; keypad digits
// count as digits. Shifted symbols give the code of the key that bears them
// (a US layout), so Shift+1 is 49 with Shift held. Unknown keys give 0.
uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The shift state of a key press. A modifier key pressed alone counts itself
// as held (X11 reports the state before the press).
uint8_t ShiftStateFromQt(Qt::KeyboardModifiers modifiers, int qtKey = 0);

inline KeyPress KeyPressFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
    return {VirtualKeyFromQt(qtKey, modifiers), ShiftStateFromQt(modifiers, qtKey)};
}

// The Qt key for a code (the unshifted one): used to simulate key presses.
// Qt::Key_unknown when there is none.
int QtKeyFromVirtual(uint16_t key);
Qt::KeyboardModifiers QtModifiersFromShift(uint8_t shift);

// Esc, or F4 with Alt alone held: the examiner ends the run.
inline bool IsAbortKey(uint16_t key, uint8_t shift) {
    return key == vk::Escape || (key == vk::F4 && shift == ShiftBit::Alt);
}
inline bool IsAbortKey(const KeyPress& k) {
    return IsAbortKey(k.key, k.shift);
}

// The key prompt turns the arrows into the letters L U R D, which answer the
// direction stimuli; while the answer entry is paused Left and Right pass
// unturned, to move its cursor.
uint16_t TurnArrowKey(uint16_t key, bool paused);

// How the trial loop asks the examiner for one key without knowing the
// window: the key prompt in the program, a script or a simulated observer
// elsewhere. paused is the answer entry's pause (see TurnArrowKey).
using KeySource = std::function<KeyPress(bool paused)>;

} // namespace zeltran
