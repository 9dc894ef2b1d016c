// Cuts a byte stream into lines. ffmpeg ends its status lines with a carriage return and its other
// lines with a newline; both end a line here, and empty lines are dropped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine_process {

class LineSplitter {
public:
    using Sink = std::function<void(std::string_view line)>;

    explicit LineSplitter(Sink sink) : sink_(std::move(sink)) {}

    void feed(const char* data, std::size_t size);
    // Hands over a last line that had no line end.
    void finish();

private:
    // A longer run of bytes without a line end is passed on in chunks of this size.
    static constexpr std::size_t kMaxLine = 16 * 1024;

    void emit();

    Sink sink_;
    std::string pending_;
};

}  // namespace engine_process
