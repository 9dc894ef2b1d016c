// platform::PropertyList: reading and writing property lists, XML or binary, on libplist.
// Stateless; safe on any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

class PropertyList {
public:
    enum class Format { XML, Binary };

    // Parses XML or binary (detected from the bytes). Damaged input gives nullopt.
    static std::optional<Value> parse(const Data& bytes);
    static std::optional<Value> parse(std::string_view bytes);
    static std::optional<Value> readFile(const std::string& path);

    // A null value cannot be written and gives nullopt.
    static std::optional<Data> serialize(const Value& value, Format format = Format::XML);
    // Writes atomically: a temporary file in the same folder, then a rename.
    static bool writeFile(const std::string& path, const Value& value, Format format = Format::XML);
};

}  // namespace platform
