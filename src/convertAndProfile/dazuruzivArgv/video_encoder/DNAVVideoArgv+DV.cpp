#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DV.h"

#include <fmt/format.h>

#include <cmath>

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

namespace {

// DV holds a fixed share of sound in every frame, and the engine stops at a frame without its
// share ("Insufficient audio data"): when the picture starts after the sound, or the sound ends
// first. The sound is padded with silence to a little past the picture's end (the engine ends
// with the picture).
void appendSoundFilter(DNFileArgvBuild& build) {
    const auto bound =
        static_cast<long>(std::ceil(static_cast<double>(DNWrittenPictureMilliseconds(build.node())) / 1000.0)) + 1;
    build.appendSoundFilter(fmt::format("apad=whole_dur={}", bound));
}

}  // namespace

DNArgvRecordPtr Video_To_DV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                           std::int32_t titleIndex, DNEncoderConfig config) {
    const auto steps = [](DNFileArgvBuild& build) {
        build.appendInputs(DNThreadsOption::None);
        // The target also sets the rate DV carries (25 or 30000/1001), whatever the source's.
        std::optional<std::string> resolution;
        if (const auto& option = build.profile().videoResolution()) resolution = option->currentValue();
        const bool ntsc = resolution == "720x480";
        build.append({"-target", ntsc ? "ntsc-dv" : "pal-dv"});
        // DV's own chroma: 4:1:1 in NTSC, 4:2:0 in PAL.
        build.setPixelFormat(ntsc ? "yuv411p" : "yuv420p");
        build.useFixedFrame(ntsc ? "720x480" : "720x576");
        build.useTargetFrameRate(ntsc ? "30000/1001" : "25");
        build.appendAspect();
        build.appendFilterGraph();
        appendSoundFilter(build);
        build.appendMetadata();
        build.appendStreamMap();
        build.appendSubtitleStream();
        build.append({"-f", "dv"});
    };
    // DV's sound is PCM, without a lead-in: the join copies it.
    return DNBuildVideoArgv(node, titleIndex, config, "Video_To_DV_With_DAZuruziv", {}, steps);
}
