/*
 * Builds the argument list for a Flash video file. The entry point's lambda adds the sound options
 * first, then the video options through appendVideoEncoder, then the picture, stream and output
 * blocks. Both bitrates come from the profile, the video one here and the MP3 one through
 * DNMEDVDLameOptions.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+FLV.h"

#include <fmt/format.h>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Options.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

namespace {

void appendVideoEncoder(DNMEDVDArgvBuild& build) {
    const std::string bitrate = build.requiredValue(build.profile().videoQuality(), "video bitrate");
    // "-lavcopts" takes the next argument as its value, so whichever branch follows must append
    // the option string first. That is why "-sws" comes after the string in the second branch.
    build.append({"-ovc", "lavc", "-lavcopts"});
    // The branches share their motion and trellis options and differ in mbd=2 against "-sws" "2".
    // Keep trell wherever cbp is used, since lavc applies cbp only together with trellis
    // quantization.
    if (build.config().highQuality != 0) {
        build.append(fmt::format("vcodec=flv:vbitrate={}:mbd=2:mv0:trell:v4mv:cbp:last_pred=3", bitrate));
    } else {
        build.append(
            {fmt::format("vcodec=flv:vbitrate={}:mv0:trell:v4mv:cbp:last_pred=3", bitrate), "-sws", "2"});
    }
}

}  // namespace

DNArgvRecordPtr DVD_To_FLV_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                          std::int32_t titleIndex, DNEncoderConfig config) {
    return DNBuildDVDArgv(node, titleIndex, config, "DVD_To_FLV_With_QVEncoder",
                          Group_DVDTitle_To_FLV_With_QVEncoder, [](DNMEDVDArgvBuild& build) {
                              build.appendSource();
                              build.appendStart();
                              build.appendSampleRate();
                              build.appendVolume();
                              build.append({"-of", "lavf", "-lavfopts", "format=flv", "-oac", "mp3lame"});
                              build.appendChannels();
                              // "abr" selects average bitrate here, where the AVI builders pass
                              // "mode=0:cbr" to the same helper.
                              build.append({"-lameopts", DNMEDVDLameOptions(build, "abr")});
                              appendVideoEncoder(build);
                              build.appendAspect();
                              build.appendFilter();
                              build.appendFrameRate();
                              build.appendAudioTrack();
                              build.appendSubtitles();
                              build.appendOutput();
                              build.appendEnd();
                              build.appendSafeMode();
                          });
}
