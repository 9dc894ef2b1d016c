/*
 * Decodes a binary property list by following object references from the top object named in the
 * trailer. The trailer is read first, because it sets the offset and reference widths and the
 * bounds that later reads depend on. From there object() looks up an offset, objectAt() decodes
 * what lies at it, and the container readers call object() again for their children. Finished
 * objects are kept by number together with their expanded size and height, so a shared object is
 * decoded once but charged to the limits at each use. A failure at any depth makes the whole read
 * give nullopt.
 */
#include "platform/foundation/BinaryPropertyListReader.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <vector>

#include "platform/foundation/PropertyListText.h"

namespace platform::detail {

namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::uint64_t kHeaderSize = 8;
constexpr std::uint64_t kTrailerSize = 32;
// Dates count from 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDateOffset = 978307200.0;

// A value read once, kept for every further reference to its object: copies of a Value share
// their arrays and dictionaries, so a shared object costs its expanded size only in the budgets.
struct ReadObject {
    Value value;
    // Values in this object's expanded tree, itself included; a child referenced twice counts
    // twice.
    std::uint64_t nodes = 0;
    std::uint64_t bytes = 0;
    int height = 0;  // containers on the deepest path from this object down, itself included
};

class Reader {
public:
    Reader(std::string_view bytes, const BinaryPropertyListLimits& limits) : bytes_(bytes), limits_(limits) {}

    std::optional<Value> read() {
        if (!readTrailer()) return std::nullopt;
        // One flag per object. The trailer check has already bounded the count by the size of the
        // offset table, so a tiny input cannot ask for a huge vector here.
        open_.assign(objectCount_, false);
        const ReadObject* top = object(topObject_, 0);
        // Containers are held to the budgets while they grow, but a lone leaf at the top goes
        // through no container, so its size is compared here.
        if (!top || top->nodes > limits_.maxNodes || top->bytes > limits_.maxBytes) return std::nullopt;
        return top->value;
    }

private:
    std::optional<std::uint64_t> bigEndian(std::uint64_t pos, unsigned size) const {
        // Testing pos against the end first keeps the subtraction from wrapping. The offset table
        // also lies before objectsEnd_, so its entries are read through this check too.
        if (size == 0 || size > 8 || pos > objectsEnd_ || objectsEnd_ - pos < size) return std::nullopt;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes_[pos + i]);
        return value;
    }

    bool readTrailer() {
        if (bytes_.size() < kHeaderSize + kTrailerSize || !isBinaryPropertyList(bytes_)) return false;
        const std::uint64_t trailer = bytes_.size() - kTrailerSize;
        // Reads the trailer directly: bigEndian() refuses positions past objectsEnd_, and the
        // trailer begins exactly there. The size check above is what keeps these reads in bounds.
        const auto field = [&](std::uint64_t at, unsigned size) {
            std::uint64_t value = 0;
            for (unsigned i = 0; i < size; ++i)
                value = (value << 8) | static_cast<unsigned char>(bytes_[trailer + at + i]);
            return value;
        };
        offsetSize_ = static_cast<unsigned>(field(6, 1));
        refSize_ = static_cast<unsigned>(field(7, 1));
        objectCount_ = field(8, 8);
        topObject_ = field(16, 8);
        tableOffset_ = field(24, 8);
        objectsEnd_ = trailer;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        if (objectCount_ == 0 || topObject_ >= objectCount_) return false;
        if (tableOffset_ < kHeaderSize || tableOffset_ > objectsEnd_) return false;
        // Dividing avoids the overflow that objectCount_ * offsetSize_ could have. A 10-byte table
        // with 2-byte offsets holds at most 5 objects. Once this holds, the table position
        // computed in object() cannot wrap for an index below objectCount_.
        return objectCount_ <= (objectsEnd_ - tableOffset_) / offsetSize_;
    }

    // The count after a marker: its low four bits, or the integer object that follows when they
    // are all set. Moves `pos` past it.
    std::optional<std::uint64_t> count(unsigned char marker, std::uint64_t& pos) const {
        // For the bytes 5F 10 14 the low bits are 15, so the integer marker 10 is read next; its
        // width is 1 << 0 = 1 byte, the count is 0x14 = 20, and pos moves on by 2 to the first
        // character.
        const std::uint64_t low = marker & 0x0F;
        if (low != 0x0F) return low;
        auto intMarker = bigEndian(pos, 1);
        if (!intMarker || (*intMarker >> 4) != 0x1 || (*intMarker & 0x0F) > 3) return std::nullopt;
        const unsigned width = 1u << (*intMarker & 0x0F);
        auto n = bigEndian(pos + 1, width);
        if (n) pos += 1 + width;
        return n;
    }

    // Room for `units` items of `unitSize` bytes from `pos` on, before the trailer.
    bool fits(std::uint64_t pos, std::uint64_t units, std::uint64_t unitSize) const {
        // Compares by division so that units * unitSize cannot overflow; callers may multiply the
        // two once this has returned true. unitSize must not be zero.
        return pos <= objectsEnd_ && units <= (objectsEnd_ - pos) / unitSize;
    }

    // Gives the object with this number, decoding it on first use. index must be below
    // objectCount_, which readTrailer() and references() ensure. The pointer stays valid while
    // further objects are read, because an unordered_map does not move its elements when it grows.
    const ReadObject* object(std::uint64_t index, int depth) {
        if (auto known = read_.find(index); known != read_.end()) {
            // Measured on another path; it may sit too deep on this one.
            return depth + known->second.height <= limits_.maxDepth ? &known->second : nullptr;
        }
        if (open_[index]) return nullptr;  // an object that contains itself
        // The offset must fall between header and trailer, which lets objectAt() read the marker
        // byte without a check of its own.
        auto offset = bigEndian(tableOffset_ + index * offsetSize_, offsetSize_);
        if (!offset || *offset < kHeaderSize || *offset >= objectsEnd_) return nullptr;
        open_[index] = true;
        std::optional<ReadObject> result = objectAt(*offset, depth);
        // Cleared on success and failure alike: the flag means "on the current path", and a
        // finished object may be referenced again from elsewhere.
        open_[index] = false;
        if (!result) return nullptr;
        return &read_.emplace(index, std::move(*result)).first->second;
    }

    // Decodes the object whose marker is at offset. The high four bits choose the kind and the low
    // four give a size or a count; pos starts just after the marker, and count() moves it on when
    // a longer count follows.
    std::optional<ReadObject> objectAt(std::uint64_t offset, int depth) {
        const auto marker = static_cast<unsigned char>(bytes_[offset]);
        const unsigned low = marker & 0x0F;
        std::uint64_t pos = offset + 1;
        switch (marker >> 4) {
            case 0x0:
                if (marker == 0x08 || marker == 0x09) return leaf(Value(marker == 0x09));
                return std::nullopt;  // null and fill bytes hold no value of ours
            case 0x1: {
                // 1, 2, 4 and 8 bytes; 16-byte integers keep their low 64 bits.
                if (low > 4) return std::nullopt;
                // For a 16-byte integer the read starts 8 bytes in. Shorter integers are not
                // sign-extended: 10 FF gives 255, while eight FF bytes give -1 through the cast.
                const unsigned width = 1u << low;
                auto value = bigEndian(pos + (width > 8 ? width - 8 : 0), width > 8 ? 8 : width);
                if (!value || !fits(pos, width, 1)) return std::nullopt;
                return leaf(Value(static_cast<std::int64_t>(*value)));
            }
            case 0x2:
                if (low == 2) {
                    auto bits = bigEndian(pos, 4);
                    if (!bits) return std::nullopt;
                    return leaf(Value(double{std::bit_cast<float>(static_cast<std::uint32_t>(*bits))}));
                }
                if (low == 3) {
                    auto bits = bigEndian(pos, 8);
                    if (!bits) return std::nullopt;
                    return leaf(Value(std::bit_cast<double>(*bits)));
                }
                return std::nullopt;
            case 0x3: {
                // Only the 8-byte form is taken. A stored 0 becomes 978307200 seconds since 1970.
                auto bits = low == 3 ? bigEndian(pos, 8) : std::nullopt;
                if (!bits) return std::nullopt;
                return leaf(Value(Date{std::bit_cast<double>(*bits) + kReferenceDateOffset}));
            }
            case 0x4: {
                // count() has to run before pos is used, since it may move pos past a separate
                // length.
                auto length = count(marker, pos);
                if (!length || !fits(pos, *length, 1)) return std::nullopt;
                const auto* start = reinterpret_cast<const std::uint8_t*>(bytes_.data() + pos);
                return leaf(Value(Data(start, start + *length)), *length);
            }
            case 0x5:
            case 0x6: {
                auto text = string(marker, pos);
                if (!text) return std::nullopt;
                // The budget is charged with the UTF-8 size, not the stored one, and the size is
                // taken before the text is moved away.
                const std::uint64_t length = text->size();
                return leaf(Value(std::move(*text)), length);
            }
            case 0x8: {
                // A keyed archive's object reference, kept as its number.
                auto value = bigEndian(pos, low + 1);
                if (!value) return std::nullopt;
                return leaf(Value(static_cast<std::int64_t>(*value)));
            }
            case 0xA:
            case 0xC:  // a set reads as an array
                return array(marker, pos, depth);
            case 0xD:
                return dictionary(marker, pos, depth);
            default:
                return std::nullopt;
        }
    }

    static std::optional<ReadObject> leaf(Value value, std::uint64_t bytes = 0) {
        return ReadObject{std::move(value), 1, bytes, 0};
    }

    // ASCII (0x5) or UTF-16 big-endian (0x6) text as UTF-8. Text with a NUL character or a lone
    // surrogate is damaged: no text of ours holds either, and neither could be written back whole.
    std::optional<std::string> string(unsigned char marker, std::uint64_t pos) const {
        auto units = count(marker, pos);
        const std::uint64_t unitSize = (marker >> 4) == 0x5 ? 1 : 2;
        // Each stored unit becomes at least one UTF-8 byte, so a text with more units than
        // maxBytes is refused before any conversion work.
        if (!units || !fits(pos, *units, unitSize) || *units > limits_.maxBytes) return std::nullopt;
        const std::string_view raw = bytes_.substr(pos, *units * unitSize);
        if (unitSize == 1) {
            if (raw.find('\0') != std::string_view::npos) return std::nullopt;
            return propertyListTextFromStored(raw);
        }
        std::string utf8;
        utf8.reserve(raw.size());
        const auto unit = [&](std::uint64_t i) -> char16_t {
            return static_cast<char16_t>((static_cast<unsigned char>(raw[2 * i]) << 8) |
                                         static_cast<unsigned char>(raw[2 * i + 1]));
        };
        for (std::uint64_t i = 0; i < *units; ++i) {
            UChar32 c = unit(i);
            if (c == 0) return std::nullopt;
            if (U16_IS_SURROGATE(c)) {
                // A lead surrogate must be followed at once by a trail. D83D DE00 combines to
                // U+1F600, and the extra step of i skips the second half.
                if (!U16_IS_SURROGATE_LEAD(c) || i + 1 >= *units || !U16_IS_TRAIL(unit(i + 1))) return std::nullopt;
                c = U16_GET_SUPPLEMENTARY(c, unit(i + 1));
                ++i;
            }
            char buffer[U8_MAX_LENGTH];
            int32_t length = 0;
            // The macro does no bounds check; c is a valid code point by now and needs at most
            // U8_MAX_LENGTH bytes.
            U8_APPEND_UNSAFE(buffer, length, c);
            utf8.append(buffer, static_cast<std::size_t>(length));
        }
        return propertyListTextFromStored(utf8);
    }

    // The references after a container's count, each checked against the object table.
    std::optional<std::vector<std::uint64_t>> references(std::uint64_t pos, std::uint64_t n) const {
        // Checked before reserve(), so a false count cannot cause an allocation out of proportion
        // to the input.
        if (!fits(pos, n, refSize_)) return std::nullopt;
        std::vector<std::uint64_t> refs;
        refs.reserve(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            auto ref = bigEndian(pos + i * refSize_, refSize_);
            if (!ref || *ref >= objectCount_) return std::nullopt;
            refs.push_back(*ref);
        }
        return refs;
    }

    // Adds a child's sizes to its container's, refusing once a budget is spent.
    bool add(ReadObject& container, const ReadObject& child) const {
        // An array that refers twice to a 1000-node object counts 1 + 1000 + 1000 = 2001 nodes,
        // although the object was decoded once. Arrays that each hold the next one twice double at
        // every level, and this is where such growth is stopped.
        container.nodes += child.nodes;
        container.bytes += child.bytes;
        container.height = std::max(container.height, child.height + 1);
        return container.nodes <= limits_.maxNodes && container.bytes <= limits_.maxBytes;
    }

    std::optional<ReadObject> array(unsigned char marker, std::uint64_t pos, int depth) {
        // Bounds the recursion before any child is read. The top object has depth 0, so a maxDepth
        // of 1 allows one container of plain values and 0 allows no container.
        if (depth >= limits_.maxDepth) return std::nullopt;
        auto n = count(marker, pos);
        if (!n) return std::nullopt;
        auto refs = references(pos, *n);
        if (!refs) return std::nullopt;
        ReadObject result{Value(), 1, 0, 1};
        Array items;
        items.reserve(refs->size());
        for (std::uint64_t ref : *refs) {
            const ReadObject* item = object(ref, depth + 1);
            if (!item || !add(result, *item)) return std::nullopt;
            items.push_back(item->value);
        }
        result.value = Value(std::move(items));
        return result;
    }

    std::optional<ReadObject> dictionary(unsigned char marker, std::uint64_t pos, int depth) {
        if (depth >= limits_.maxDepth) return std::nullopt;
        auto n = count(marker, pos);
        // Keeps *n * 2 below from wrapping: a count of 2^63 would double to 0, pass references()
        // with an empty list and leave the loop indexing past it.
        if (!n || *n > (objectsEnd_ - pos) / 2) return std::nullopt;
        auto refs = references(pos, *n * 2);
        if (!refs) return std::nullopt;
        ReadObject result{Value(), 1, 0, 1};
        Dictionary entries;
        for (std::uint64_t i = 0; i < *n; ++i) {
            // All keys come first, then all values in the same order. With three entries, key 1
            // pairs with reference 3 + 1 = 4.
            const ReadObject* key = object((*refs)[i], depth + 1);
            if (!key || !key->value.isString() || !add(result, *key)) return std::nullopt;
            std::string name = key->value.string();
            const ReadObject* item = object((*refs)[*n + i], depth + 1);
            if (!item || !add(result, *item)) return std::nullopt;
            // When a key occurs twice the later value wins, though both have been charged to the
            // budgets.
            entries.insert_or_assign(std::move(name), item->value);
        }
        result.value = Value(std::move(entries));
        return result;
    }

    std::string_view bytes_;
    // Held by reference, so the caller's limits must outlive the reader.
    const BinaryPropertyListLimits& limits_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t objectsEnd_ = 0;  // objects lie between the header and the trailer
    std::vector<bool> open_;        // objects on the path being read
    std::unordered_map<std::uint64_t, ReadObject> read_;
};

}  // namespace

bool isBinaryPropertyList(std::string_view bytes) {
    return bytes.substr(0, kMagic.size()) == kMagic;
}

std::optional<Value> readBinaryPropertyList(std::string_view bytes, const BinaryPropertyListLimits& limits) {
    return Reader(bytes, limits).read();
}

}  // namespace platform::detail
