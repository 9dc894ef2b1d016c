/*
 * Translates between Qt key numbers and the pair of key code and special characters that the
 * program's key handlers compare. Keypad, special and printable keys sit in three tables, each
 * built on first use and constant afterwards, while F1 to F15 are worked out from their offset.
 * The forward lookup tries keypad, special, function and printable keys in that order, and the
 * first match wins. The reverse lookup searches just the special and function keys. Both
 * directions use the same UTF-8 encoder, so the strings they build and compare match byte for
 * byte.
 */
#include "platform/kit/KeyCodes.h"

#include <Qt>

#include <unordered_map>

namespace platform {

// Chooses the shortest form by range, the lead byte taking the top bits and each later byte six
// more. U+F700 takes the three-byte branch and gives EF 9C 80.
std::string utf8FromCodePoint(char32_t c) {
    std::string out;
    if (c < 0x80) {
        // Zero lands here too and gives a string holding one zero byte, not an empty string.
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        // The 0x3F mask drops the higher bits, which earlier bytes already hold; without it they
        // would spill into the 0x80 marker.
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    // Still empty here when c is 0x110000 or more, since no branch takes it.
    return out;
}

namespace {

// Several Qt keys share one code, as Key_1 and Key_Exclam both give One, so this table cannot be
// read backwards.
const std::unordered_map<int, std::uint16_t>& printableKeys() {
    using namespace KeyCode;
    static const std::unordered_map<int, std::uint16_t> table = {
        {Qt::Key_A, A},
        {Qt::Key_B, B},
        {Qt::Key_C, C},
        {Qt::Key_D, D},
        {Qt::Key_E, E},
        {Qt::Key_F, F},
        {Qt::Key_G, G},
        {Qt::Key_H, H},
        {Qt::Key_I, I},
        {Qt::Key_J, J},
        {Qt::Key_K, K},
        {Qt::Key_L, L},
        {Qt::Key_M, M},
        {Qt::Key_N, N},
        {Qt::Key_O, O},
        {Qt::Key_P, P},
        {Qt::Key_Q, Q},
        {Qt::Key_R, R},
        {Qt::Key_S, S},
        {Qt::Key_T, T},
        {Qt::Key_U, U},
        {Qt::Key_V, V},
        {Qt::Key_W, W},
        {Qt::Key_X, X},
        {Qt::Key_Y, Y},
        {Qt::Key_Z, Z},
        {Qt::Key_0, Zero},
        {Qt::Key_1, One},
        {Qt::Key_2, Two},
        {Qt::Key_3, Three},
        {Qt::Key_4, Four},
        {Qt::Key_5, Five},
        {Qt::Key_6, Six},
        {Qt::Key_7, Seven},
        {Qt::Key_8, Eight},
        {Qt::Key_9, Nine},
        // Shifted symbols sit on the same physical key as their unshifted partner.
        {Qt::Key_Exclam, One},
        {Qt::Key_At, Two},
        {Qt::Key_NumberSign, Three},
        {Qt::Key_Dollar, Four},
        {Qt::Key_Percent, Five},
        {Qt::Key_AsciiCircum, Six},
        {Qt::Key_Ampersand, Seven},
        {Qt::Key_Asterisk, Eight},
        {Qt::Key_ParenLeft, Nine},
        {Qt::Key_ParenRight, Zero},
        {Qt::Key_Minus, Minus},
        {Qt::Key_Underscore, Minus},
        {Qt::Key_Equal, Equal},
        {Qt::Key_Plus, Equal},
        {Qt::Key_BracketLeft, LeftBracket},
        {Qt::Key_BraceLeft, LeftBracket},
        {Qt::Key_BracketRight, RightBracket},
        {Qt::Key_BraceRight, RightBracket},
        {Qt::Key_Backslash, Backslash},
        {Qt::Key_Bar, Backslash},
        {Qt::Key_Semicolon, Semicolon},
        {Qt::Key_Colon, Semicolon},
        {Qt::Key_Apostrophe, Quote},
        {Qt::Key_QuoteDbl, Quote},
        {Qt::Key_Comma, Comma},
        {Qt::Key_Less, Comma},
        {Qt::Key_Period, Period},
        {Qt::Key_Greater, Period},
        {Qt::Key_Slash, Slash},
        {Qt::Key_Question, Slash},
        {Qt::Key_QuoteLeft, Grave},
        {Qt::Key_AsciiTilde, Grave},
        {Qt::Key_Space, Space},
    };
    return table;
}

// Each non-empty string must stay unique, because qtKeyForSpecialCharacters searches this table by
// it. Codes may repeat: Tab and Backtab share Tab, Insert and Help share Help, and the characters
// tell them apart. Key_Control gives Command and Key_Meta gives Control, the pairing Qt itself
// uses on macOS.
const std::unordered_map<int, KeyMapping>& specialKeys() {
    using namespace KeyCode;
    static const std::unordered_map<int, KeyMapping> table = {
        {Qt::Key_Return, {Return, "\r"}},
        {Qt::Key_Enter, {KeypadEnter, "\x03"}},
        {Qt::Key_Tab, {Tab, "\t"}},
        {Qt::Key_Backtab, {Tab, "\x19"}},
        {Qt::Key_Backspace, {Delete, "\x7f"}},
        {Qt::Key_Escape, {Escape, "\x1b"}},
        {Qt::Key_Delete, {ForwardDelete, utf8FromCodePoint(FunctionKey::Delete)}},
        {Qt::Key_Insert, {Help, utf8FromCodePoint(FunctionKey::Insert)}},
        {Qt::Key_Help, {Help, utf8FromCodePoint(FunctionKey::Help)}},
        {Qt::Key_Home, {Home, utf8FromCodePoint(FunctionKey::Home)}},
        {Qt::Key_End, {End, utf8FromCodePoint(FunctionKey::End)}},
        {Qt::Key_PageUp, {PageUp, utf8FromCodePoint(FunctionKey::PageUp)}},
        {Qt::Key_PageDown, {PageDown, utf8FromCodePoint(FunctionKey::PageDown)}},
        {Qt::Key_Left, {LeftArrow, utf8FromCodePoint(FunctionKey::LeftArrow)}},
        {Qt::Key_Right, {RightArrow, utf8FromCodePoint(FunctionKey::RightArrow)}},
        {Qt::Key_Down, {DownArrow, utf8FromCodePoint(FunctionKey::DownArrow)}},
        {Qt::Key_Up, {UpArrow, utf8FromCodePoint(FunctionKey::UpArrow)}},
        {Qt::Key_Shift, {Shift, ""}},
        {Qt::Key_Control, {Command, ""}},
        {Qt::Key_Meta, {Control, ""}},
        {Qt::Key_Alt, {Option, ""}},
        {Qt::Key_CapsLock, {CapsLock, ""}},
    };
    return table;
}

// Qt numbers keypad digits like those of the main row, so the caller's flag decides: Key_1 is
// Keypad1 (83) from here but One (18) from printableKeys.
const std::unordered_map<int, std::uint16_t>& keypadKeys() {
    using namespace KeyCode;
    static const std::unordered_map<int, std::uint16_t> table = {
        {Qt::Key_0, Keypad0},
        {Qt::Key_1, Keypad1},
        {Qt::Key_2, Keypad2},
        {Qt::Key_3, Keypad3},
        {Qt::Key_4, Keypad4},
        {Qt::Key_5, Keypad5},
        {Qt::Key_6, Keypad6},
        {Qt::Key_7, Keypad7},
        {Qt::Key_8, Keypad8},
        {Qt::Key_9, Keypad9},
        {Qt::Key_Period, KeypadDecimal},
        {Qt::Key_Asterisk, KeypadMultiply},
        {Qt::Key_Plus, KeypadPlus},
        {Qt::Key_Minus, KeypadMinus},
        {Qt::Key_Slash, KeypadDivide},
        {Qt::Key_Equal, KeypadEquals},
        {Qt::Key_Clear, KeypadClear},
    };
    return table;
}

}  // namespace

KeyMapping keyMappingForQtKey(int qtKey, bool keypad) {
    // A keypad key that this table lacks falls through to the others: Key_Enter still finds
    // KeypadEnter among the special keys.
    if (keypad) {
        auto it = keypadKeys().find(qtKey);
        if (it != keypadKeys().end()) return {it->second, ""};
    }
    if (auto it = specialKeys().find(qtKey); it != specialKeys().end()) return it->second;
    // Qt numbers these keys consecutively, so one offset serves both results: Key_F5 gives n = 4,
    // code 96 and character U+F708.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F15) {
        // The codes follow no sequence (F1 is 122, F2 is 120), hence a list; it needs one entry
        // for each key in the range tested above.
        static constexpr std::uint16_t codes[] = {KeyCode::F1,  KeyCode::F2,  KeyCode::F3,  KeyCode::F4,
                                                  KeyCode::F5,  KeyCode::F6,  KeyCode::F7,  KeyCode::F8,
                                                  KeyCode::F9,  KeyCode::F10, KeyCode::F11, KeyCode::F12,
                                                  KeyCode::F13, KeyCode::F14, KeyCode::F15};
        const int n = qtKey - Qt::Key_F1;
        return {codes[n], utf8FromCodePoint(FunctionKey::F1 + n)};
    }
    if (auto it = printableKeys().find(qtKey); it != printableKeys().end()) return {it->second, ""};
    // A default mapping holds KeyCode::Unknown; zero could not mean "no match", as it is the code
    // of A.
    return {};
}

int qtKeyForSpecialCharacters(const std::string& characters) {
    // Text without characters names no key, and must not match a table entry that has none either.
    if (characters.empty()) return 0;
    // The map's order is unspecified, so two entries with equal characters would make the result
    // arbitrary.
    for (const auto& [qtKey, mapping] : specialKeys())
        if (mapping.specialCharacters == characters) return qtKey;
    // The count must agree with the F1 to F15 range in keyMappingForQtKey, or some keys would not
    // convert back.
    for (int n = 0; n < 15; ++n)
        if (utf8FromCodePoint(FunctionKey::F1 + n) == characters) return Qt::Key_F1 + n;
    return 0;
}

}  // namespace platform
