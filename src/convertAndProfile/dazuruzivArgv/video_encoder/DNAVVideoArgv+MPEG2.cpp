#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG2.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "convertAndProfile/profiles/NXProfileParser.h"

namespace {

// clang-format off
constexpr std::array<std::string_view, 8> kMPEGFrameRates = {
    "24000/1001", "24", "25", "30000/1001", "30", "50", "60000/1001", "60"};
// clang-format on

struct MPEGMember {
    const char* builderName;
    // A profile that offers no way to keep the source's size or shape names a disc's frame (the
    // Video CD's 352x288 or 352x240, shown at 4:3): the picture is fitted inside it with bars.
    bool fitsInDiscFrame;
    const char* videoEncoder;
    const char* audioEncoder;
    const char* container;          // "-f"; null: the suffix tells the engine
    bool decodesMp2vAsMPEG2;        // a source that says "mp2v" is decoded as MPEG-2
    std::string_view fallbackRate;  // for a source rate that is unknown or implausible
    float lowestRate;               // below it a source rate counts as implausible
};

constexpr MPEGMember kMPEG2 = {
    "Video_To_MPEG2_With_DAZuruziv", false, "mpeg2video", "mp2", nullptr, false, "25", 20};
constexpr MPEGMember kMPEG2AC3 = {
    "Video_To_MPEG2AC3_With_DAZuruziv", false, "mpeg2video", "ac3", nullptr, true, "25", 20};
constexpr MPEGMember kMPEG1 = {
    "Video_To_MPEG1_With_DAZuruziv", true, "mpeg1video", "mp2", nullptr, false, "25", 20};
constexpr MPEGMember kVOB = {
    "Video_To_VOB_With_DAZuruziv", false, "mpeg2video", "mp2", "vob", false, "24000/1001", 0};

// Whether the option offers values and none of them keeps the source's.
bool offersOnlyFixedValues(const NXOtherVideoInfoBase* option) {
    return option && !option->values().empty() &&
           std::none_of(option->values().begin(), option->values().end(),
                        [](const std::string& value) { return DNIsKeepOrigin(value); });
}

// The disc frame the profile names; nullopt where the picture keeps a shape of its own.
std::optional<std::string> discFrame(const DNProfile& profile) {
    const auto& resolution = profile.videoResolution();
    if (!offersOnlyFixedValues(resolution.get()) || !offersOnlyFixedValues(profile.videoAspect().get()))
        return std::nullopt;
    return resolution->currentValue();
}

DNArgvRecordPtr buildMPEG(const MPEGMember& member, const std::shared_ptr<NXBasicMediaNode>& node,
                          std::int32_t titleIndex, const DNEncoderConfig& config) {
    return DNBuildVideoArgv(node, titleIndex, config, member.builderName, member.audioEncoder,
                            [&member](DNFileArgvBuild& build) {
        if (member.decodesMp2vAsMPEG2) build.appendMPEG2DecoderForMp2v();
        build.appendInputs(DNThreadsOption::None);
        if (member.fitsInDiscFrame) {
            if (auto frame = discFrame(build.profile())) build.useFixedFrame(*frame);
        }
        build.appendCarriedFrameRate(kMPEGFrameRates, member.fallbackRate, member.lowestRate);
        build.appendVideoBitrate();
        build.appendAspect();
        build.append({"-c:v", member.videoEncoder});
        build.appendMPEGVideoOptions();
        build.appendFilteredStreams();
        if (member.container) build.append({"-f", member.container});
    });
}

}  // namespace

std::span<const std::string_view> DNCarriedFrameRates(std::string_view builderName) {
    for (const MPEGMember* member : {&kMPEG2, &kMPEG2AC3, &kMPEG1, &kVOB})
        if (builderName == member->builderName) return kMPEGFrameRates;
    return {};
}

DNArgvRecordPtr Video_To_MPEG2_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config) {
    return buildMPEG(kMPEG2, node, titleIndex, config);
}

DNArgvRecordPtr Video_To_MPEG2AC3_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                 std::int32_t titleIndex, DNEncoderConfig config) {
    return buildMPEG(kMPEG2AC3, node, titleIndex, config);
}

DNArgvRecordPtr Video_To_MPEG1_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config) {
    return buildMPEG(kMPEG1, node, titleIndex, config);
}

DNArgvRecordPtr Video_To_VOB_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildMPEG(kVOB, node, titleIndex, config);
}
