/*
 * Scans property-list XML once from left to right, keeping a running depth of open array and dict
 * elements without building a tree. The loop remembers whether it is inside a comment or CDATA
 * section, and two helpers recognise the tag names; other elements do not affect the depth. It
 * stops with false at the first opening tag that goes past the limit.
 */
#include "platform/foundation/PropertyListLimits.h"

#include <cctype>

#include "platform/foundation/ASCIICase.h"

namespace platform::detail {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::size_t pos, std::string_view word) {
    // The first test keeps the subtraction from wrapping around. Only text is folded, so word must
    // be given in lower case.
    if (pos > text.size() || text.size() - pos < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lowercaseASCII(text[pos + i]) != word[i]) return false;
    return true;
}

// After a tag name: the name must end there (">", "/", or a blank before attributes).
bool nameEndsAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return true;
    char c = text[pos];
    return c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c));
}

}  // namespace

bool xmlPropertyListWithinLimits(std::string_view bytes, int maxDepth) {
    long depth = 0;
    std::string_view sectionEnd;  // "-->" or "]]>" while inside a comment or CDATA section
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        if (!sectionEnd.empty() && bytes.compare(pos, sectionEnd.size(), sectionEnd) == 0) {
            pos += sectionEnd.size() - 1;
            sectionEnd = {};
            continue;
        }
        if (bytes[pos] != '<') continue;
        if (sectionEnd.empty() && bytes.compare(pos, 4, "<!--") == 0) {
            sectionEnd = "-->";
            pos += 3;
            continue;
        }
        if (sectionEnd.empty() && bytes.compare(pos, 9, "<![CDATA[") == 0) {
            sectionEnd = "]]>";
            pos += 8;
            continue;
        }
        std::size_t name = pos + 1;
        bool closing = name < bytes.size() && bytes[name] == '/';
        if (closing) ++name;
        std::size_t length = 0;
        if (startsWithIgnoringCase(bytes, name, "array"))
            length = 5;
        else if (startsWithIgnoringCase(bytes, name, "dict"))
            length = 4;
        if (length == 0 || !nameEndsAt(bytes, name + length)) continue;
        if (closing) {
            // Without the depth test, a stray closing tag at the start would take depth to -1 and
            // let later tags nest one level too deep.
            if (sectionEnd.empty() && depth > 0) --depth;
            continue;
        }
        std::size_t end = bytes.find('>', name + length);
        // A '/' just before '>' marks an empty element, which leaves depth alone; a tag with no
        // '>' counts as open.
        bool selfClosing = end != std::string_view::npos && bytes[end - 1] == '/';
        if (!selfClosing && ++depth > maxDepth) return false;
    }
    return true;
}

}  // namespace platform::detail
