// The renderer's messages, read as lines.
#include <charconv>
#include <limits>

#include "Utilities/DNLogger.h"
#include "imageToVideo/NXImageEngine.h"
#include "shared/slideshowRender/SlideshowMovieName.h"

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    // A text shorter than the prefix is fine: substr cuts at the end and the comparison is false.
    return text.substr(0, prefix.size()) == prefix;
}

// The fields between colons, at most `count`: the last one keeps every colon that follows.
std::vector<std::string_view> fieldsOf(std::string_view text, std::size_t count) {
    std::vector<std::string_view> fields;
    // Stops with one place left for the remainder: "progress:10:3:/a:b.jpg" with a count of 4
    // gives "progress", "10", "3" and "/a:b.jpg". The fields are views into the text and live no
    // longer than it does.
    while (fields.size() + 1 < count) {
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) break;
        fields.push_back(text.substr(0, colon));
        text.remove_prefix(colon + 1);
    }
    fields.push_back(text);
    return fields;
}

// The leading decimal number (after blanks, with an optional sign); 0 when there is none.
long long leadingInteger(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // from_chars accepts a minus sign but not a plus.
    if (startsWith(text, "+")) text.remove_prefix(1);
    long long value = 0;
    // Stops at the first character that is not a digit, so "12 frames" gives 12. With no number,
    // or one too large for long long, the value stays 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::uint32_t frameCount(std::string_view text) {
    // Clamps to the unsigned range: "-3" gives 0 and "5000000000" gives 4294967295.
    const long long value = leadingInteger(text);
    if (value < 0) return 0;
    return value > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(value);
}

}  // namespace

platform::Value NXImageEngine::currentImagePath() const {
    std::lock_guard lock(lock_);
    return currentImagePath_;
}

std::optional<std::string> NXImageEngine::finiallyVideoPath() const {
    // Holds a path only after a result message was accepted; a failed or rejected result clears it
    // again.
    std::lock_guard lock(lock_);
    return finiallyImagePath;
}

void NXImageEngine::onQVPlayerOutputChanged(std::string_view bytes) {
    std::string complete;
    {
        std::lock_guard lock(lock_);
        pendingOutput_.append(bytes);
        // Output may arrive cut anywhere, so only the text up to the last newline is taken:
        // "progress:10:" waits until "3:/a.jpg" and its newline come. The lines are parsed after
        // the lock is released, because parseMessage takes it itself.
        const std::size_t end = pendingOutput_.rfind('\n');
        if (end == std::string::npos) return;
        complete = pendingOutput_.substr(0, end + 1);
        pendingOutput_.erase(0, end + 1);
    }
    std::string_view rest = complete;
    while (!rest.empty()) {
        // The text ends with a newline, so find always succeeds here.
        const std::size_t end = rest.find('\n');
        parseMessage(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
}

void NXImageEngine::onQVPlayerOutputEnded() {
    std::string last;
    {
        std::lock_guard lock(lock_);
        // The swap empties the buffer, so a second call finds nothing to parse.
        last.swap(pendingOutput_);
    }
    if (!last.empty()) parseMessage(last);
}

void NXImageEngine::parseMessage(std::string_view message) {
    if (startsWith(message, "progress:")) {
        const auto fields = fieldsOf(message, 4);
        // A message with too few fields is dropped and the last progress stays. In
        // "progress:120:7:/tmp/a.jpg" the total comes first, then the current frame.
        if (fields.size() != 4) return;
        std::lock_guard lock(lock_);
        total_ = frameCount(fields[1]);
        curr_ = frameCount(fields[2]);
        currentImagePath_ = platform::Value(fields[3]);
    } else if (startsWith(message, "result:")) {
        const auto fields = fieldsOf(message, 3);
        if (fields.size() != 3) return;
        std::string path(fields[2]);
        std::erase(path, '\n');
        std::lock_guard lock(lock_);
        // Read directly, since storage() takes the lock itself and would invent a target path
        // where no job had been set up.
        const std::string target = storage_info.isNull() ? std::string() : storage_info["targetPath"].toString();
        if (leadingInteger(fields[1]) != 0 || path.empty()) {
            DNLog("err for encode image to video");
            finiallyImagePath.reset();
        } else if (!slideshow_names::isMovieNameOf(path, target)) {
            // The batch removes the movie once converted: it must be this job's and no other file.
            DNLog("err for encode image to video: the renderer named %s, which is not the job's movie %s",
                  path.c_str(), target.c_str());
            finiallyImagePath.reset();
        } else {
            finiallyImagePath = path;
            DNLog("success for encode image to video:%s", path.c_str());
        }
    }
}
