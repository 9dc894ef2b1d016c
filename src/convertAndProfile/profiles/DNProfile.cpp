/*
 * Builds profiles from files and archives, duplicates them and works out the bitrate advice.
 * Loading and decoding rest on the inherited parser, to which this class adds the two-pass choice.
 * The advice starts from the frame the source would fill at the target size, and is then scaled by
 * quality phase, rounded and bounded.
 */
#include "convertAndProfile/profiles/DNProfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

std::shared_ptr<DNProfile> DNProfile::parserFromContentOfFile(const std::string& path) {
    auto profile = std::make_shared<DNProfile>();
    profile->setProfilePath(path);
    profile->loadValueFromFile(path);
    return profile;
}

void DNProfile::registerCodingClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::KeyedUnarchiver::registerClass("NXProfileParser", [](platform::KeyedUnarchiver& coder) {
            auto profile = std::make_shared<NXProfileParser>();
            return profile->initWithCoder(coder) ? std::shared_ptr<platform::Coding>(profile) : nullptr;
        });
        platform::KeyedUnarchiver::registerClass("DNProfile", [](platform::KeyedUnarchiver& coder) {
            auto profile = std::make_shared<DNProfile>();
            return profile->initWithCoder(coder) ? std::shared_ptr<platform::Coding>(profile) : nullptr;
        });
    });
}

std::shared_ptr<NXProfileParser> DNProfile::copyWithZone() const {
    return copy();
}

std::shared_ptr<DNProfile> DNProfile::copy() const {
    auto copy = std::make_shared<DNProfile>();
    copyInto(*copy);
    // The inherited copyInto cannot reach this private field, so without this line a copy would
    // lose the user's choice.
    copy->userEnableTwopassCode_ = userEnableTwopassCode_;
    return copy;
}

float DNProfile::recommendBitrate(const DNBitrateAdviceSource* node, DNSize resolution) const {
    const std::shared_ptr<NXVideoQuality>& quality = videoQuality();
    if (!node || !node->adviceIsPlainFileNode()) {
        if (!quality) return 0;
        return static_cast<float>(quality->videoBitratePhases()[1].toInteger());
    }

    // A node whose tracks are not known yet (or a track without area) leaves the target size as it is.
    DNSize track = node->adviceSelectedVideoTrackSize().value_or(DNSize{});
    DNSize fitted = track.width > 0 && track.height > 0 ? DNAspectFitSize(track, resolution) : resolution;
    float width = std::trunc(fitted.width);
    float height = std::trunc(fitted.height);

    // The rate grows with the pixel count: 1280 x 720 is 921600 pixels and gives 3000 kbps, 640 x
    // 360 is a quarter of that and gives 750.
    auto bitsPerSecond =
        static_cast<std::int64_t>(static_cast<double>(width * height) / 921600.0 * 3000000.0);
    auto kbps = static_cast<std::int64_t>(static_cast<double>(bitsPerSecond) / 1000.0);

    static constexpr std::array<float, 3> kPhaseFactors = {0.8f, 1.0f, 1.2f};
    // A node that holds no profile counts as phase 0, the 0.8 factor; the clamp keeps the index
    // inside the array.
    std::int32_t phase = std::clamp(node->adviceHeldProfileQualityPhase().value_or(0), 0, 2);
    auto rate =
        static_cast<std::int64_t>(static_cast<float>(kbps) * kPhaseFactors[static_cast<std::size_t>(phase)]);
    // Integer division does the rounding up: 750 becomes 849 / 100 * 100 = 800, while 600 stays
    // 600.
    rate = (rate + 99) / 100 * 100;

    // Without a quality option both bounds are 0, so the advice is 0, as in the branch above.
    std::int64_t minimum = quality ? quality->minVideoBitrate() : 0;
    std::int64_t maximum = quality ? quality->maxVideoBitrate() : 0;
    if (rate < minimum) {
        rate = minimum;
    } else if (rate > maximum) {
        rate = maximum;
    }
    return static_cast<float>(rate);
}
