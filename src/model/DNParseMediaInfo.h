// Numbers from the texts of the media-information library. No state; any thread.
#pragma once

#include <cstdint>
#include <string>

// The value of the first run of decimal digits within the first 127 characters: compound stream
// identifiers such as "4113-224" or "4113 (0x1011)" name the stream by their first number. 0 for
// a text without digits; values beyond the 32-bit range are held at its maximum.
std::int32_t DNParseMediaInfoInteger(const std::string& text);
// The second number of a compound identifier, written right after its dash: 33 for "189-33"
// and for "189 (0xBD)-33 (0x21)"; -1 for an identifier without one ("4113", "4113-CC1").
std::int32_t DNParseMediaInfoSubstream(const std::string& text);
// The identifier the converter engine gives the stream that the library identifies by the text;
// -1 for a text without digits. It is the first number, whole (an Ogg serial number may pass the
// 32-bit range), but in a program stream, where the engine names a stream by its start code
// ("192 (0xC0)" is 0x1C0) and a private stream's part by its sub-stream number ("189 (0xBD)-128
// (0x80)" is 0x80).
std::int64_t DNParseMediaInfoEngineIdentifier(const std::string& text, bool programStream);

// A plain decimal number (digits with at most one point) within the first 127 characters; 0 for
// an empty text. Any other text raises platform::Exception named "NSException" with the reason
// "convert <text> to float value failed...".
float DNParseMediaInfoFloat(const std::string& text);

// A display aspect "w:h" or "w" as its two numbers; a single number gives (w, 1). A text that is
// empty, or not one or two plain numbers with a height above 0, is an unknown aspect: the answer
// is false and the pair (0, 1).
struct DNAspectPair {
    float width = 0;
    float height = 1;
};
bool DNParseDisplayAspect(const std::string& text, DNAspectPair* pair);
