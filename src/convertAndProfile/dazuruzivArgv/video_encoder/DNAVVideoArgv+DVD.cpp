#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DVD.h"

#include <algorithm>
#include <cctype>

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

DNArgvRecordPtr Video_To_DVD_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config,
                                            const std::string& standard) {
    if (DNIsExactlyFileGroupNode(node.get())) return Video_Concat_With_DAZuruziv(node, titleIndex, config);
    auto build = DNFileArgvBuild::begin(node, config, "Video_To_DVD_With_DAZuruziv");
    if (!build) return nullptr;
    build->appendHead();
    build->appendTrimBeforeInput();
    build->appendInput();
    build->appendTrimAfterInput();
    build->appendAspect();
    build->appendFilterGraphExpandedToProfile();
    if (auto volume = GenAudioFilter(build->node())) build->append({"-filter:a", *volume});
    build->appendStreamMap();
    build->append("-sn");
    build->appendPixelFormatFor2vuy();
    std::string target = standard;
    std::transform(target.begin(), target.end(), target.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    build->append({"-f", "dvd", "-target", target + "-dvd"});
    build->appendChapters();
    return build->finish();
}

DNArgvRecordPtr Video_To_NTSCDVD_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config) {
    return Video_To_DVD_With_DAZuruziv(node, titleIndex, config, "NTSC");
}

DNArgvRecordPtr Video_To_PALDVD_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config) {
    return Video_To_DVD_With_DAZuruziv(node, titleIndex, config, "PAL");
}
