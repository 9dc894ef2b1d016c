/*
 * Both text builders copy the profile's value into the option as it is written there, while
 * DNMEDVDLeadingInteger parses.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Options.h"

#include <fmt/format.h>

#include <charconv>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

std::optional<int> DNMEDVDLeadingInteger(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A minus sign is accepted but a leading blank or plus sign is not: "-2x" gives -2, " 2" gives
    // nullopt. A number too large for int gives nullopt as well.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

std::string DNMEDVDLameOptions(DNMEDVDArgvBuild& build, std::string_view mode) {
    return fmt::format("{}:br={}", mode,
                       build.requiredValue(build.profile().audioQuality(), "audio bitrate"));
}

std::string DNMEDVDResampledVolumeFilter(const DNMEDVDArgvBuild& build) {
    const auto& rateOption = build.profile().audioSampleRate();
    const std::optional<std::string> rate = rateOption ? rateOption->currentValue() : std::nullopt;
    if (DNIsKeepOriginOrNil(rate) || rate->empty()) return build.volumeFilter();
    return fmt::format("lavcresample={},{}", *rate, build.volumeFilter());
}
