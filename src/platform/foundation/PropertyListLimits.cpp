#include "platform/foundation/PropertyListLimits.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace platform::detail {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

std::optional<std::uint64_t> readBigEndian(std::string_view bytes, std::uint64_t pos, unsigned size) {
    if (size == 0 || size > 8 || pos > bytes.size() || bytes.size() - pos < size) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return value;
}

struct Table {
    std::string_view bytes;
    std::uint64_t objectsEnd = 0;  // objects live between the header and the trailer
    unsigned offsetSize = 0;
    unsigned refSize = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t top = 0;
    std::uint64_t tableOffset = 0;

    // The count that follows a marker: its low four bits, or an integer object after it when they
    // are all set. Moves `pos` past it.
    std::optional<std::uint64_t> count(unsigned char marker, std::uint64_t& pos) const {
        std::uint64_t items = marker & 0x0F;
        if (items != 0x0F) return items;
        if (pos >= objectsEnd) return std::nullopt;
        auto intMarker = static_cast<unsigned char>(bytes[pos]);
        unsigned width = 1u << (intMarker & 0x0F);
        if ((intMarker >> 4) != 1 || width > 8) return std::nullopt;
        auto n = readBigEndian(bytes, pos + 1, width);
        if (!n) return std::nullopt;
        pos += 1 + width;
        return n;
    }

    // The objects a container refers to (keys and values for a dictionary); an empty list for
    // anything else. nullopt when the object or its references lie outside the file, or when a
    // string holds a NUL character (the parser stops on those in keys, and no text of ours has one).
    std::optional<std::vector<std::uint64_t>> children(std::uint64_t object, bool& isContainer) const {
        isContainer = false;
        auto offset = readBigEndian(bytes, tableOffset + object * offsetSize, offsetSize);
        if (!offset || *offset < kHeaderSize || *offset >= objectsEnd) return std::nullopt;
        auto marker = static_cast<unsigned char>(bytes[*offset]);
        unsigned kind = marker >> 4;
        std::uint64_t pos = *offset + 1;
        if (kind == 0x5 || kind == 0x6) {
            auto units = count(marker, pos);
            unsigned unitSize = kind == 0x5 ? 1 : 2;
            if (!units || pos > objectsEnd || *units > (objectsEnd - pos) / unitSize) return std::nullopt;
            for (std::uint64_t i = 0; i < *units; ++i) {
                bool nul =
                    bytes[pos + i * unitSize] == '\0' && (unitSize == 1 || bytes[pos + i * 2 + 1] == '\0');
                if (nul) return std::nullopt;
            }
            return std::vector<std::uint64_t>{};
        }
        if (kind != 0xA && kind != 0xD) return std::vector<std::uint64_t>{};
        isContainer = true;
        auto items = count(marker, pos);
        if (!items || pos > objectsEnd) return std::nullopt;
        std::uint64_t perItem = kind == 0xD ? 2 : 1;
        if (*items > (objectsEnd - pos) / refSize / perItem) return std::nullopt;
        std::vector<std::uint64_t> refs;
        refs.reserve(*items * perItem);
        for (std::uint64_t i = 0; i < *items * perItem; ++i) {
            auto ref = readBigEndian(bytes, pos + i * refSize, refSize);
            if (!ref || *ref >= objectCount) return std::nullopt;
            refs.push_back(*ref);
        }
        return refs;
    }
};

}  // namespace

bool binaryPropertyListWithinLimits(std::string_view bytes, int maxDepth, std::uint64_t maxNodes) {
    if (bytes.size() < kHeaderSize + kTrailerSize) return false;
    Table table;
    table.bytes = bytes;
    table.objectsEnd = bytes.size() - kTrailerSize;
    std::uint64_t trailer = table.objectsEnd;
    table.offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    table.refSize = static_cast<unsigned char>(bytes[trailer + 7]);
    table.objectCount = *readBigEndian(bytes, trailer + 8, 8);
    table.top = *readBigEndian(bytes, trailer + 16, 8);
    table.tableOffset = *readBigEndian(bytes, trailer + 24, 8);
    if (table.offsetSize < 1 || table.offsetSize > 8 || table.refSize < 1 || table.refSize > 8) return false;
    if (table.objectCount == 0 || table.top >= table.objectCount) return false;
    if (table.tableOffset < kHeaderSize || table.tableOffset > table.objectsEnd) return false;
    if (table.objectCount > (table.objectsEnd - table.tableOffset) / table.offsetSize) return false;

    enum : std::uint8_t { Unseen, Open, Done };
    std::vector<std::uint8_t> state(table.objectCount, Unseen);
    std::vector<std::uint32_t> height(table.objectCount, 0);  // containers on the deepest path below
    std::vector<std::uint64_t> nodes(table.objectCount, 0);   // size once shared objects are copied

    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;

    // Leaves are settled at once; containers get a frame. Returns false on damage or a limit.
    auto visit = [&](std::uint64_t object) {
        // A shared object already measured may still sit too deep on this path.
        if (state[object] == Done) return stack.size() + height[object] <= static_cast<std::size_t>(maxDepth);
        if (state[object] == Open) return false;  // a cycle
        bool isContainer = false;
        auto children = table.children(object, isContainer);
        if (!children) return false;
        if (!isContainer) {
            state[object] = Done;
            nodes[object] = 1;
            return true;
        }
        if (stack.size() >= static_cast<std::size_t>(maxDepth)) return false;
        state[object] = Open;
        stack.push_back(Frame{object, std::move(*children)});
        return true;
    };

    if (!visit(table.top)) return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.children.size()) {
            std::uint64_t child = frame.children[frame.next++];
            if (!visit(child)) return false;
            continue;
        }
        std::uint32_t h = 0;
        std::uint64_t n = 1;
        for (std::uint64_t child : frame.children) {
            h = std::max(h, height[child]);
            n += nodes[child];
            if (n > maxNodes) return false;
        }
        height[frame.object] = h + 1;
        nodes[frame.object] = n;
        state[frame.object] = Done;
        stack.pop_back();
    }
    return nodes[table.top] <= maxNodes;
}

namespace {

bool startsWithIgnoringCase(std::string_view text, std::size_t pos, std::string_view word) {
    if (pos > text.size() || text.size() - pos < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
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
            if (sectionEnd.empty() && depth > 0) --depth;
            continue;
        }
        std::size_t end = bytes.find('>', name + length);
        bool selfClosing = end != std::string_view::npos && bytes[end - 1] == '/';
        if (!selfClosing && ++depth > maxDepth) return false;
    }
    return true;
}

}  // namespace platform::detail
