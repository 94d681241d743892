/*
 * Maps Qt key codes and modifiers to the virtual-key numbers and shift bits of VirtualKeys.h, and
 * back. Forward lookups try the contiguous letter, digit and function-key ranges, then the keypad
 * operators, then a linear scan of KeyTable. The reverse lookup tries the same ranges, then the
 * keypad codes, then the first KeyTable entry with that code. TurnArrowKey works on codes already
 * mapped.
 */
#include "VirtualKeys.h"

#include <utility>

namespace zeltran {

namespace {

// Qt keys that are not letters, digits or function keys.
constexpr std::pair<int, uint16_t> KeyTable[] = {
    {Qt::Key_Backspace, vk::Back},
    {Qt::Key_Tab, vk::Tab},
    {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Clear, vk::Clear},
    {Qt::Key_Return, vk::Return},
    {Qt::Key_Enter, vk::Return},
    {Qt::Key_Shift, vk::Shift},
    {Qt::Key_Control, vk::Control},
    {Qt::Key_Alt, vk::Menu},
    {Qt::Key_AltGr, vk::Menu},
    {Qt::Key_Pause, vk::Pause},
    {Qt::Key_CapsLock, vk::Capital},
    {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, vk::Prior},
    {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},
    {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},
    {Qt::Key_Down, vk::Down},
    {Qt::Key_Print, vk::Snapshot},
    {Qt::Key_Insert, vk::Insert},
    {Qt::Key_Delete, vk::Delete},
    {Qt::Key_Meta, vk::LWin},
    {Qt::Key_Super_L, vk::LWin},
    {Qt::Key_Menu, vk::Apps},
    {Qt::Key_NumLock, vk::NumLock},
    {Qt::Key_ScrollLock, vk::ScrollLock},
    // Shifted digits of a US layout: the digit key that bears them.
    {Qt::Key_ParenRight, vk::Key0 + 0},
    {Qt::Key_Exclam, vk::Key0 + 1},
    {Qt::Key_At, vk::Key0 + 2},
    {Qt::Key_NumberSign, vk::Key0 + 3},
    {Qt::Key_Dollar, vk::Key0 + 4},
    {Qt::Key_Percent, vk::Key0 + 5},
    {Qt::Key_AsciiCircum, vk::Key0 + 6},
    {Qt::Key_Ampersand, vk::Key0 + 7},
    {Qt::Key_Asterisk, vk::Key0 + 8},
    {Qt::Key_ParenLeft, vk::Key0 + 9},
    // Punctuation keys, plain and shifted.
    {Qt::Key_Semicolon, vk::Oem1},
    {Qt::Key_Colon, vk::Oem1},
    {Qt::Key_Equal, vk::OemPlus},
    {Qt::Key_Plus, vk::OemPlus},
    {Qt::Key_Comma, vk::OemComma},
    {Qt::Key_Less, vk::OemComma},
    {Qt::Key_Minus, vk::OemMinus},
    {Qt::Key_Underscore, vk::OemMinus},
    {Qt::Key_Period, vk::OemPeriod},
    {Qt::Key_Greater, vk::OemPeriod},
    {Qt::Key_Slash, vk::Oem2},
    {Qt::Key_Question, vk::Oem2},
    {Qt::Key_QuoteLeft, vk::Oem3},
    {Qt::Key_AsciiTilde, vk::Oem3},
    {Qt::Key_BracketLeft, vk::Oem4},
    {Qt::Key_BraceLeft, vk::Oem4},
    {Qt::Key_Backslash, vk::Oem5},
    {Qt::Key_Bar, vk::Oem5},
    {Qt::Key_BracketRight, vk::Oem6},
    {Qt::Key_BraceRight, vk::Oem6},
    {Qt::Key_Apostrophe, vk::Oem7},
    {Qt::Key_QuoteDbl, vk::Oem7},
};

} // namespace

uint16_t VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<uint16_t>(vk::KeyA + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<uint16_t>(vk::Key0 + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(vk::F1 + (qtKey - Qt::Key_F1));
    // This is checked before the table, where the same Qt keys mean main-keyboard keys.
    // Key_Asterisk with KeypadModifier gives Multiply (106); without it, it gives the digit key 8
    // (56).
    if (modifiers & Qt::KeypadModifier) {
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return vk::Multiply;
        case Qt::Key_Plus:
            return vk::Add;
        case Qt::Key_Minus:
            return vk::Subtract;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return vk::Decimal;
        case Qt::Key_Slash:
            return vk::Divide;
        default:
            break;
        }
    }
    // A linear scan in which the first match wins. A key found in no range and no entry, such as
    // an accented letter, gives vk::None.
    for (const auto& [qt, code] : KeyTable)
        if (qt == qtKey)
            return code;
    return vk::None;
}

uint8_t ShiftStateFromQt(Qt::KeyboardModifiers modifiers, int qtKey) {
    uint8_t shift = 0;
    // The OR with the pressed key covers a lone modifier whose event reports no modifier, which
    // still yields Shift (1). Ctrl+Alt gives 2|4 = 6.
    if ((modifiers & Qt::ShiftModifier) || qtKey == Qt::Key_Shift)
        shift |= ShiftBit::Shift;
    if ((modifiers & Qt::AltModifier) || qtKey == Qt::Key_Alt)
        shift |= ShiftBit::Alt;
    if ((modifiers & Qt::ControlModifier) || qtKey == Qt::Key_Control)
        shift |= ShiftBit::Ctrl;
    return shift;
}

// The ranges hold 26 letters, 10 digits and 24 function keys, the same spans as the forward
// ranges, so those codes return to the same Qt key.
int QtKeyFromVirtual(uint16_t key) {
    if (key >= vk::KeyA && key < vk::KeyA + 26)
        return Qt::Key_A + (key - vk::KeyA);
    // Digit codes always leave here, so the table's shifted-digit entries never answer the reverse
    // lookup.
    if (key >= vk::Key0 && key < vk::Key0 + 10)
        return Qt::Key_0 + (key - vk::Key0);
    if (key >= vk::F1 && key < vk::F1 + 24)
        return Qt::Key_F1 + (key - vk::F1);
    switch (key) {
    // Keypad codes give the main-keyboard Qt key; no keypad modifier is implied.
    case vk::Multiply:
        return Qt::Key_Asterisk;
    case vk::Add:
        return Qt::Key_Plus;
    case vk::Subtract:
        return Qt::Key_Minus;
    case vk::Decimal:
        return Qt::Key_Period;
    case vk::Divide:
        return Qt::Key_Slash;
    default:
        break;
    }
    // The first entry for a code is its unshifted key.
    for (const auto& [qt, code] : KeyTable)
        if (code == key)
            return qt;
    // Codes in no range and in no entry, 0 among them, give Key_unknown.
    return Qt::Key_unknown;
}

// Only the three ShiftBit bits are read; any other bits of shift are ignored.
Qt::KeyboardModifiers QtModifiersFromShift(uint8_t shift) {
    Qt::KeyboardModifiers m;
    if (shift & ShiftBit::Shift)
        m |= Qt::ShiftModifier;
    if (shift & ShiftBit::Alt)
        m |= Qt::AltModifier;
    if (shift & ShiftBit::Ctrl)
        m |= Qt::ControlModifier;
    return m;
}

// Up and Down turn even while paused, since only Left and Right move the cursor. The letters
// returned are the upper-case codes that the letter keys produce, so Left becomes 76, the code of
// the L key.
uint16_t TurnArrowKey(uint16_t key, bool paused) {
    switch (key) {
    case vk::Left:
        return paused ? key : uint16_t('L');
    case vk::Right:
        return paused ? key : uint16_t('R');
    case vk::Up:
        return 'U';
    case vk::Down:
        return 'D';
    default:
        return key;
    }
}

} // namespace zeltran
