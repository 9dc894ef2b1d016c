/*
 * Builds the arguments for the two Flash containers through one routine, which differs by format
 * in threading, picture codec and muxer. The public entry points only choose the format. The steps
 * run in the order written, so the codec and its options come before the filtered streams and the
 * muxer name closes the list.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+FLV.h"

#include <string>

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

namespace {

enum class FlashFormat { FLV, F4V };

// Handed to DNBuildVideoArgv for both formats, so FLV and F4V cannot differ in their sound
// encoder.
constexpr const char* kSoundEncoder = "libmp3lame";

// The x264 tuning of the Flash players' main profile, then the usual x264 rate control.
void appendFlashX264Options(DNFileArgvBuild& build) {
    // clang-format off
    build.append({"-flags", "+loop", "-cmp", "chroma", "-partitions", "+parti4x4+partp8x8+partb8x8",
                  "-me_method", "hex", "-subq", "6", "-me_range", "16", "-g", "250", "-keyint_min", "25",
                  "-sc_threshold", "40", "-i_qfactor", "0.71", "-b_strategy", "1", "-qcomp", "0.6",
                  "-qdiff", "4", "-bf", "3", "-coder", "1", "-refs", "3", "-direct-pred", "1",
                  "-trellis", "1", "-wpredp", "2"});
    // clang-format on
    build.appendX264RateControl();
}

// The builder name follows the format, so what is reported under it points to the entry point that
// was called. The steps hold the format by value and do not depend on this call's locals.
DNArgvRecordPtr buildFlash(FlashFormat format, const std::shared_ptr<NXBasicMediaNode>& node,
                           std::int32_t titleIndex, const DNEncoderConfig& config) {
    const char* builderName =
        format == FlashFormat::FLV ? "Video_To_FLV_With_DAZuruziv" : "Video_To_F4V_With_DAZuruziv";
    return DNBuildVideoArgv(node, titleIndex, config, builderName, kSoundEncoder, [format](DNFileArgvBuild& build) {
        build.appendInputs(format == FlashFormat::F4V ? DNThreadsOption::WhenNotAllCores
                                                      : DNThreadsOption::None);
        build.appendFrameRate();
        build.appendVideoBitrate();
        build.appendAspect();
        // Stays empty when the profile has no codec option. An empty optional never equals "h263",
        // so such a profile gets H.264.
        std::optional<std::string> codec;
        if (const auto& option = build.profile().videoCodec()) codec = option->currentValue();
        // Both conditions are needed: an F4V profile that says "h263" still goes to libx264. The
        // comparison is exact, so "H263" in capitals also takes the H.264 branch. The x264 tuning
        // belongs to that branch alone, as the flv encoder is a different one.
        if (format == FlashFormat::FLV && codec == "h263") {
            build.append({"-c:v", "flv"});
        } else {
            build.append({"-c:v", "libx264"});
            appendFlashX264Options(build);
        }
        build.appendFilteredStreams();
        build.append({"-f", format == FlashFormat::FLV ? "flv" : "f4v"});
    });
}

}  // namespace

DNArgvRecordPtr Video_To_FLV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildFlash(FlashFormat::FLV, node, titleIndex, config);
}

DNArgvRecordPtr Video_To_F4V_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildFlash(FlashFormat::F4V, node, titleIndex, config);
}
