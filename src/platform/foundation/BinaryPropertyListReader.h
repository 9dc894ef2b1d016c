// Reads the binary property-list form ("bplist00") into a Value. Every count, offset and reference
// is checked against the bytes before it is followed, so damaged or hostile input is refused
// rather than read out of bounds, looped on, nested past the stack or multiplied into more nodes
// and bytes than the limits allow. Stateless; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform::detail {

struct BinaryPropertyListLimits {
    int maxDepth = 0;              // arrays and dictionaries on any path from the top object
    std::uint64_t maxNodes = 0;    // values in the tree once shared objects are copied
    std::uint64_t maxBytes = 0;    // text and data bytes in that tree
};

bool isBinaryPropertyList(std::string_view bytes);

// nullopt when the bytes are no binary list, or one that breaks a limit.
std::optional<Value> readBinaryPropertyList(std::string_view bytes, const BinaryPropertyListLimits& limits);

}  // namespace platform::detail
