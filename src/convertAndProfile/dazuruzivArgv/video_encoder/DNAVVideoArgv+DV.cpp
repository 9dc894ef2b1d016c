#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DV.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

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
        build.appendAspect();
        build.appendFilterGraphExpandedToProfile();
        build.appendVolumeFilter();
        build.appendMetadata();
        build.appendStreamMap();
        build.append("-sn");
        build.append({"-f", "dv"});
    };
    return DNBuildVideoArgv(node, titleIndex, config, "Video_To_DV_With_DAZuruziv", steps);
}
