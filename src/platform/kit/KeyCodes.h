// Key codes and function-key characters as the program's key handlers compare them. The codes
// name physical keys of a US layout, whatever the letter the user's layout puts on them.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

namespace KeyCode {
inline constexpr std::uint16_t A = 0, S = 1, D = 2, F = 3, H = 4, G = 5, Z = 6, X = 7, C = 8, V = 9, B = 11,
                               Q = 12, W = 13, E = 14, R = 15, Y = 16, T = 17, One = 18, Two = 19, Three = 20,
                               Four = 21, Six = 22, Five = 23, Equal = 24, Nine = 25, Seven = 26, Minus = 27,
                               Eight = 28, Zero = 29, RightBracket = 30, O = 31, U = 32, LeftBracket = 33,
                               I = 34, P = 35, Return = 36, L = 37, J = 38, Quote = 39, K = 40,
                               Semicolon = 41, Backslash = 42, Comma = 43, Slash = 44, N = 45, M = 46,
                               Period = 47, Tab = 48, Space = 49, Grave = 50, Delete = 51, Escape = 53,
                               Command = 55, Shift = 56, CapsLock = 57, Option = 58, Control = 59,
                               KeypadDecimal = 65, KeypadMultiply = 67, KeypadPlus = 69, KeypadClear = 71,
                               KeypadDivide = 75, KeypadEnter = 76, KeypadMinus = 78, KeypadEquals = 81,
                               Keypad0 = 82, Keypad1 = 83, Keypad2 = 84, Keypad3 = 85, Keypad4 = 86,
                               Keypad5 = 87, Keypad6 = 88, Keypad7 = 89, Keypad8 = 91, Keypad9 = 92, F5 = 96,
                               F6 = 97, F7 = 98, F3 = 99, F8 = 100, F9 = 101, F11 = 103, F13 = 105, F14 = 107,
                               F10 = 109, F12 = 111, F15 = 113, Help = 114, Home = 115, PageUp = 116,
                               ForwardDelete = 117, F4 = 118, End = 119, F2 = 120, PageDown = 121, F1 = 122,
                               LeftArrow = 123, RightArrow = 124, DownArrow = 125, UpArrow = 126;
// Keys with no code of their own.
inline constexpr std::uint16_t Unknown = 0xffff;
}  // namespace KeyCode

// Characters that arrow, function and editing keys carry in Event::characters (UTF-8 encoded).
namespace FunctionKey {
inline constexpr char32_t UpArrow = 0xF700, DownArrow = 0xF701, LeftArrow = 0xF702, RightArrow = 0xF703,
                          F1 = 0xF704, Insert = 0xF727, Delete = 0xF728, Home = 0xF729, End = 0xF72B,
                          PageUp = 0xF72C, PageDown = 0xF72D, Help = 0xF746;
}  // namespace FunctionKey

struct KeyMapping {
    std::uint16_t keyCode = KeyCode::Unknown;
    // The characters a key sends when its text is not printable (Return "\r", arrows the
    // function-key characters); empty for keys whose typed text stands for itself.
    std::string specialCharacters;
};

// `qtKey` is a Qt key number; `keypad` tells whether it came from the numeric keypad.
KeyMapping keyMappingForQtKey(int qtKey, bool keypad);
// The other way: the Qt key number of a key that sends these special characters (Return "\r",
// the function-key characters of F1..F15, Delete...); 0 for text that stands for itself.
int qtKeyForSpecialCharacters(const std::string& characters);

std::string utf8FromCodePoint(char32_t c);

}  // namespace platform
