/*
 * Builds the argument vector for phone video in a 3GP or 3G2 file. The two registered builders
 * differ only in a flag; the profile's video codec then picks the H.264 or the Xvid variant, and
 * both variants end in one function that hands DNBuildVideoArgv a callback appending the arguments
 * in order. The flag matters only for the container name at the end.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+3GP.h"

#include "Utilities/DNMediaFormat.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "model/DNFileNode.h"

namespace {

enum class GPVariant { H264, XVID };

// "-aspect" from the profile; an AVI source keeps its own aspect explicitly, since the engine may
// not find it in the file.
void appendAspectKeepingAVIAspect(DNFileArgvBuild& build) {
    // The aspect item may be absent, so it is tested before its value is read. An absent item and
    // a definite aspect both go on to appendAspect; with "keep origin", a source that is not AVI
    // gets no aspect argument from here.
    const auto& aspect = build.profile().videoAspect();
    if (aspect && DNIsKeepOrigin(aspect->currentValue())) {
        if (DNIsAVIFile(&build.node())) build.appendFrameAspect();
        return;
    }
    build.appendAspect();
}

DNArgvRecordPtr buildGP(GPVariant variant, bool is3G2, const std::shared_ptr<NXBasicMediaNode>& node,
                        std::int32_t titleIndex, const DNEncoderConfig& config) {
    // The name tells the codec variant and not the container, so 3GP and 3G2 builds share it.
    const char* builderName =
        variant == GPVariant::H264 ? "Video_To_GP_H264_With_DAZuruziv" : "Video_To_GP_XVID_With_DAZuruziv";
    return DNBuildVideoArgv(node, titleIndex, config, builderName, "libfaac", [variant, is3G2](DNFileArgvBuild& build) {
        if (variant == GPVariant::H264) {
            build.appendInputs(DNThreadsOption::WhenNotAllCores);
            build.appendFrameRate();
            build.appendVideoBitrate();
            build.appendAspect();
            build.append({"-c:v", "libx264"});
            build.appendX264Options();
        } else {
            // Unlike the H.264 variant, this one asks for no threads option and takes its frame
            // rate through appendSourceFrameRate.
            build.appendInputs(DNThreadsOption::None);
            build.appendSourceFrameRate();
            build.appendVideoBitrate();
            appendAspectKeepingAVIAspect(build);
            build.append({"-c:v", "libxvid"});
            build.appendMPEG4Options();
        }
        build.appendFilteredStreams();
        build.append({"-f", is3G2 ? "3g2" : "3gp"});
    });
}

DNArgvRecordPtr buildByCodec(bool is3G2, const std::shared_ptr<NXBasicMediaNode>& node,
                             std::int32_t titleIndex, const DNEncoderConfig& config) {
    // Stays empty when the node is no file node or has no profile or codec. An empty optional
    // never equals "h264", so such a node goes to the Xvid variant, and DNBuildVideoArgv receives
    // it unchanged. The comparison is exact, letter case included.
    std::optional<std::string> codec;
    if (auto file = std::dynamic_pointer_cast<DNFileNode>(node);
        file && file->profile() && file->profile()->videoCodec())
        codec = file->profile()->videoCodec()->currentValue();
    if (codec == "h264") return Video_To_GP_H264_With_DAZuruziv(is3G2, node, titleIndex, config);
    return Video_To_GP_XVID_With_DAZuruziv(is3G2, node, titleIndex, config);
}

}  // namespace

DNArgvRecordPtr Video_To_3GP_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildByCodec(false, node, titleIndex, config);
}

DNArgvRecordPtr Video_To_3G2_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildByCodec(true, node, titleIndex, config);
}

DNArgvRecordPtr Video_To_GP_H264_With_DAZuruziv(bool is3G2, const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config) {
    return buildGP(GPVariant::H264, is3G2, node, titleIndex, config);
}

DNArgvRecordPtr Video_To_GP_XVID_With_DAZuruziv(bool is3G2, const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config) {
    return buildGP(GPVariant::XVID, is3G2, node, titleIndex, config);
}
