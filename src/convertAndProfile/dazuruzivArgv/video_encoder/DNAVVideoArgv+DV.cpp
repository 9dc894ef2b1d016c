#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DV.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

DNArgvRecordPtr Video_To_DV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                           std::int32_t titleIndex, DNEncoderConfig config) {
    if (DNIsExactlyFileGroupNode(node.get())) return Video_Concat_With_DAZuruziv(node, titleIndex, config);
    auto build = DNFileArgvBuild::begin(node, config, "Video_To_DV_With_DAZuruziv");
    if (!build) return nullptr;
    build->appendHead();
    build->appendTrimBeforeInput();
    build->appendInput();
    build->appendTrimAfterInput();
    // The target also sets the rate DV carries (25 or 30000/1001), whatever the source's.
    std::optional<std::string> resolution;
    if (const auto& option = build->profile().videoResolution()) resolution = option->currentValue();
    build->append({"-target", resolution == "720x480" ? "ntsc-dv" : "pal-dv"});
    build->appendAspect();
    build->appendFilterGraphExpandedToProfile();
    if (auto volume = GenAudioFilter(build->node())) build->append({"-filter:a", *volume});
    build->appendMetadata();
    build->appendStreamMap();
    build->append("-sn");
    build->append({"-f", "dv"});
    build->appendChapters();
    return build->finish();
}
