#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG4.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

DNArgvRecordPtr Video_To_MPEG4_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config) {
    if (DNIsExactlyFileGroupNode(node.get())) return Video_Concat_With_DAZuruziv(node, titleIndex, config);
    auto build = DNFileArgvBuild::begin(node, config, "Video_To_MPEG4_With_DAZuruziv");
    if (!build) return nullptr;
    build->appendHead();
    build->appendTrimBeforeInput();
    build->appendInput();
    build->appendThreads();
    build->appendTrimAfterInput();
    build->appendSourceFrameRate();
    build->appendVideoBitrate();
    build->appendAspect();
    build->append({"-c:v", "mpeg4"});
    build->appendMPEG4Options();
    build->appendFilterGraph();
    build->appendAudio("libfdk_aac");
    build->appendMetadata();
    build->appendStreamMap();
    build->append("-sn");
    build->appendPixelFormatFor2vuy();
    build->appendContainer();
    build->appendChapters();
    return build->finish();
}

DNArgvRecordPtr Video_To_WMV2_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config) {
    if (DNIsExactlyFileGroupNode(node.get())) return Video_Concat_With_DAZuruziv(node, titleIndex, config);
    auto build = DNFileArgvBuild::begin(node, config, "Video_To_WMV2_With_DAZuruziv");
    if (!build) return nullptr;
    build->appendHead();
    build->appendTrimBeforeInput();
    build->appendInput();
    build->appendTrimAfterInput();
    build->appendFrameRate();
    build->appendVideoBitrate();
    build->appendAspect();
    build->append({"-c:v", "wmv2"});
    build->appendFilterGraph();
    build->appendAudio("wmav2");
    build->appendMetadata();
    build->appendStreamMap();
    build->append("-sn");
    build->appendChapters();
    return build->finish();
}
