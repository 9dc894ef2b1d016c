/*
 * Builds the arguments for a DVD program stream from one shared routine, with two thin entry
 * points that fix the television standard. The standard's name decides the frame size, the frame
 * rate and the engine target together, so the three cannot drift apart.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DVD.h"

#include <algorithm>
#include <cctype>

#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

DNArgvRecordPtr Video_To_DVD_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config,
                                            const std::string& standard) {
    // Lower-cased once for both uses below: "NTSC" becomes "ntsc", which the comparisons expect
    // and which gives the target "ntsc-dvd". The steps capture this string by reference, so they
    // must run before the function returns.
    const std::string target = DNLowercaseASCII(standard);
    const auto steps = [&target](DNFileArgvBuild& build) {
        build.appendInputs(DNThreadsOption::None);
        // Any name other than "ntsc" gets the PAL size and rate.
        build.useFixedFrame(target == "ntsc" ? "720x480" : "720x576");
        build.useTargetFrameRate(target == "ntsc" ? "30000/1001" : "25");
        build.appendAspect();
        build.appendFilterGraph();
        build.appendSoundFilter();
        build.appendStreamMap();
        build.appendSubtitleStream();
        build.append({"-f", "dvd", "-target", target + "-dvd"});
    };
    // The target's sound encoder.
    return DNBuildVideoArgv(node, titleIndex, config, "Video_To_DVD_With_DAZuruziv", "ac3", steps);
}

DNArgvRecordPtr Video_To_NTSCDVD_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config) {
    return Video_To_DVD_With_DAZuruziv(node, titleIndex, config, "NTSC");
}

DNArgvRecordPtr Video_To_PALDVD_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config) {
    return Video_To_DVD_With_DAZuruziv(node, titleIndex, config, "PAL");
}
