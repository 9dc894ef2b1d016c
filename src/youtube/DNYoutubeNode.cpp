/*
 * Carries one job's observed values and works out its sizes, preview cache and file names. The
 * setters of byte count, state and playing flag wrap the change in a will/did pair, so observers
 * hear of each call, even one that sets the same value. Sizes and the container come from the
 * selected segment, the file base from the link's title, and both have a fallback when there is no
 * link.
 */
#include "youtube/DNYoutubeNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "Utilities/DNFileNameWithExtension.h"

void DNYoutubeNode::setDownloadSize(std::int64_t value) {
    willChangeValueForKey("downloadSize");
    downloadSize_ = value;
    didChangeValueForKey("downloadSize");
}

void DNYoutubeNode::setState(int value) {
    willChangeValueForKey("state");
    state_ = value;
    didChangeValueForKey("state");
}

void DNYoutubeNode::setIsPlaying(bool value) {
    willChangeValueForKey("isPlaying");
    isPlaying_ = value;
    didChangeValueForKey("isPlaying");
}

// A job started again reports the same paths, so a path already listed is not added twice.
void DNYoutubeNode::addPartFile(const std::string& path) {
    if (std::find(partFiles_.begin(), partFiles_.end(), path) == partFiles_.end()) partFiles_.push_back(path);
}

DNYoutubeVideoSegmentPtr DNYoutubeNode::selectedSgmt() const {
    if (!youtubeLink_) return nullptr;
    for (const auto& segment : youtubeLink_->videosSegments())
        if (segment && segment->isSelected()) return segment;
    return nullptr;
}

float DNYoutubeNode::videoSize() const {
    const auto segment = selectedSgmt();
    return segment ? float(segment->videoSize() / 1048576.0) : 0.0f;
}

float DNYoutubeNode::bestCacheSizeForVideo() const {
    if (!youtubeLink_) return -1;
    const float duration = float(youtubeLink_->duration());
    // Also keeps a zero duration away from the division below.
    if (duration < 120) return -1;
    // The selected choice is what plays; the last one stands in only when none is selected.
    auto segment = selectedSgmt();
    if (!segment && !youtubeLink_->videosSegments().empty()) segment = youtubeLink_->videosSegments().back();
    if (!segment) return -1;
    const double bytes = std::floor(segment->videoSize());
    if (bytes < 2097152.0 || bytes >= 2147483648.0) return -1;
    // 60 MiB over 600 seconds gives 2097152 bytes for 20 seconds, so 2.0 MiB. 2 MiB over 1200
    // seconds gives about 34952 bytes, which is raised to 65536, so 0.0625.
    const float rate = float(bytes / duration * 20);
    return std::max(65536.0f, rate) / 1048576.0f;
}

std::string DNYoutubeNode::fileBase(int part) const {
    const std::string base = DNYoutubeSanitizeTitle(youtubeLink_ ? youtubeLink_->title() : "");
    return part >= 2 ? base + std::to_string(part) : base;
}

std::string DNYoutubeNode::containerName() const {
    const auto segment = selectedSgmt();
    // It becomes the files' extension: letters and digits only, and short.
    std::string container;
    // "X-M4V" becomes "xm4v", and "matroska,webm" stops after eight characters as "matroska".
    for (const char c : segment ? segment->containerFormat() : "") {
        if (container.size() == 8) break;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            container += c;
        else if (c >= 'A' && c <= 'Z')
            container += char(c - 'A' + 'a');
    }
    return container.empty() ? "mp4" : container;
}

std::string DNYoutubeNode::partialFilePath(const std::string& folder, const std::string& base,
                                           const std::string& extension, const std::string& address) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a of the address
    for (unsigned char c : address) hash = (hash ^ c) * 1099511628211ull;
    // The name has to come out the same in every run. A change to the hash or to this layout would
    // leave bytes already gathered under a name that no later download looks for.
    return fmt::format("{}/{}.{}.{:016x}.kelodownload", folder, base, extension, hash);
}

std::string DNYoutubeSanitizeTitle(const std::string& title) {
    std::string base = DNFileNameInsideFolder(title);
    // Room for " (99)", "[VideoStream]", a part number, the extension and the partial suffix.
    constexpr std::size_t kLongest = 160;
    // The limit counts bytes, not characters. If a three-byte UTF-8 character fills bytes 159 to
    // 161, byte 160 is a continuation byte, so the cut moves back to 159 and drops the character
    // whole.
    if (base.size() > kLongest) {
        std::size_t cut = kLongest;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    if (base.empty()) base = "video";
    return base;
}
