// The one mapping from Qt keys to the program's key codes.
#include "VirtualKeys.h"

#include <gtest/gtest.h>

using namespace zeltran;

// Letters and digits take their own character codes. F1 to F12 map to 112..123. The slash on the
// main keyboard gives 191, while the keypad slash gives 111. For digits and Enter, the keypad flag
// changes nothing. Shift+1 arrives as Key_Exclam and maps back to the code of the 1 key, 49.
TEST(VirtualKeys, QtKeysMapToTheirCodes) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        uint16_t code;
        uint8_t shift;
    };
    // A modifier key pressed alone sets its own shift bit. All three modifiers together give 7, so
    // the three bits are distinct. A key with no code gives 0 with no bits.
    const Case cases[] = {
        {Qt::Key_Escape, {}, 27, 0},
        {Qt::Key_Return, {}, 13, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
        {Qt::Key_F1, {}, 112, 0},
        {Qt::Key_F4, Qt::AltModifier, 115, ShiftBit::Alt},
        {Qt::Key_F12, {}, 123, 0},
        {Qt::Key_PageUp, {}, 33, 0},
        {Qt::Key_PageDown, {}, 34, 0},
        {Qt::Key_End, {}, 35, 0},
        {Qt::Key_Home, {}, 36, 0},
        {Qt::Key_Left, {}, 37, 0},
        {Qt::Key_Up, {}, 38, 0},
        {Qt::Key_Right, {}, 39, 0},
        {Qt::Key_Down, {}, 40, 0},
        {Qt::Key_Insert, {}, 45, 0},
        {Qt::Key_Delete, {}, 46, 0},
        {Qt::Key_Space, {}, 32, 0},
        {Qt::Key_Pause, {}, 19, 0},
        {Qt::Key_A, {}, 65, 0},
        {Qt::Key_A, Qt::ShiftModifier, 65, ShiftBit::Shift},
        {Qt::Key_Z, Qt::ControlModifier, 90, ShiftBit::Ctrl},
        {Qt::Key_0, {}, 48, 0},
        {Qt::Key_7, Qt::KeypadModifier, 55, 0},                   // keypad digits are digits
        {Qt::Key_Exclam, Qt::ShiftModifier, 49, ShiftBit::Shift}, // Shift+1
        {Qt::Key_Slash, {}, 191, 0},
        {Qt::Key_Slash, Qt::KeypadModifier, 111, 0},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106, 0},
        {Qt::Key_Shift, {}, 16, ShiftBit::Shift}, // a modifier alone holds itself
        {Qt::Key_Control, {}, 17, ShiftBit::Ctrl},
        {Qt::Key_Alt, {}, 18, ShiftBit::Alt},
        {Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier, 115, 7},
        {Qt::Key_Adiaeresis, {}, 0, 0}, // no code of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Qt key 0x" << std::hex << c.qtKey);
        const KeyPress k = KeyPressFromQt(c.qtKey, c.mods);
        EXPECT_EQ(k.key, c.code);
        EXPECT_EQ(k.shift, c.shift);
    }
}

// Qt numbers punctuation by its character (Key_Exclam is 0x21): none of it
// may fall on the paging and arrow codes 33..46.
TEST(VirtualKeys, PunctuationNeverLooksLikeANavigationKey) {
    // Only printable characters are checked. Digits and letters are skipped because their Qt
    // values equal their own codes, which include 33..46 for nothing but navigation.
    for (int qt = 0x21; qt <= 0x7e; ++qt) {
        if ((qt >= Qt::Key_0 && qt <= Qt::Key_9) || (qt >= Qt::Key_A && qt <= Qt::Key_Z))
            continue;
        const uint16_t code = VirtualKeyFromQt(qt);
        EXPECT_TRUE(code < 33 || code > 46)
            << "Qt key 0x" << std::hex << qt << " gives " << std::dec << code;
    }
}

TEST(VirtualKeys, EveryCodeWithAQtKeyMapsBack) {
    int mapped = 0;
    for (int code = 1; code < 256; ++code) {
        // Codes with no Qt key come back as Key_unknown and are skipped.
        const int qt = QtKeyFromVirtual(uint16_t(code));
        if (qt == Qt::Key_unknown)
            continue;
        ++mapped;
        // Codes 106..111 are keypad keys, as the asterisk (106) and slash (111) cases show. They
        // need the keypad modifier to map back to themselves rather than to the main-keyboard
        // code.
        const bool keypad = code >= 106 && code <= 111;
        EXPECT_EQ(VirtualKeyFromQt(qt, keypad ? Qt::KeypadModifier : Qt::NoModifier), code) << code;
    }
    // The lower bound requires all 26 letters and 10 digits, plus more than 24 other keys.
    EXPECT_GT(mapped, 26 + 10 + 24);
    EXPECT_EQ(QtModifiersFromShift(ShiftBit::Alt | ShiftBit::Ctrl),
              Qt::AltModifier | Qt::ControlModifier);
}

// Escape aborts whatever modifiers are held. F4 aborts only when Alt is the sole modifier. The Alt
// key itself (Menu) and Alt with other keys do not abort.
TEST(VirtualKeys, AbortIsEscOrAltF4WithAltAlone) {
    struct Case {
        uint16_t key;
        uint8_t shift;
        bool abort;
    };
    const Case cases[] = {
        {vk::Escape, 0, true},
        {vk::Escape, ShiftBit::Shift | ShiftBit::Ctrl, true},
        {vk::F4, ShiftBit::Alt, true},
        {vk::F4, 0, false},
        {vk::F4, ShiftBit::Alt | ShiftBit::Shift, false},
        {vk::F4, ShiftBit::Alt | ShiftBit::Ctrl, false},
        {vk::F4, ShiftBit::Ctrl, false},
        {vk::Menu, ShiftBit::Alt, false},
        {vk::F1, ShiftBit::Alt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAbortKey(c.key, c.shift), c.abort) << c.key << " shift " << int(c.shift);
}

// Arrow keys turn into the letters L, R, U and D. While paused, Left and Right keep their arrow
// codes, but Up and Down still turn. A letter already typed, and other navigation keys such as
// Home and Prior, pass through unchanged.
TEST(VirtualKeys, ArrowsTurnIntoDirectionLettersUnlessPausedLeftRight) {
    struct Case {
        uint16_t key;
        bool paused;
        uint16_t turned;
    };
    const Case cases[] = {
        {vk::Left, false, 'L'},       {vk::Left, true, vk::Left},   {vk::Right, false, 'R'},
        {vk::Right, true, vk::Right}, {vk::Up, false, 'U'},         {vk::Up, true, 'U'},
        {vk::Down, false, 'D'},       {vk::Down, true, 'D'},        {'L', false, 'L'},
        {vk::Home, false, vk::Home},  {vk::Prior, true, vk::Prior},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TurnArrowKey(c.key, c.paused), c.turned) << c.key << (c.paused ? " paused" : "");
}
