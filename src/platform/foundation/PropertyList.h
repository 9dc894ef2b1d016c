// platform::PropertyList: reading and writing property lists, XML or binary, on libplist.
// Stateless; safe on any thread.
#pragma once

#include <cstdint>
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
    // Property lists of ours are far smaller; a larger file is no list of ours.
    static constexpr std::uint64_t kMaxFileSize = std::uint64_t{16} << 20;
    // Reads the file by FileManager::readFile's rule (a regular file of at most kMaxFileSize
    // bytes). `error` gets the reason when the file cannot be read or is no property list.
    static std::optional<Value> readFile(const std::string& path, std::string* error = nullptr);

    // A null value cannot be written and gives nullopt.
    static std::optional<Data> serialize(const Value& value, Format format = Format::XML);
    // Writes atomically: a temporary file in the same folder, then a rename.
    static bool writeFile(const std::string& path, const Value& value, Format format = Format::XML);
};

}  // namespace platform
