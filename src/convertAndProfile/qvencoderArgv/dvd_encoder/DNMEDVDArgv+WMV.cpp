/*
 * Supplies the argument blocks of the WMV vector as a function that DNBuildDVDArgv runs on a build
 * whose node and title have been checked. The order of the calls is the order of the arguments.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+WMV.h"

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Options.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

DNArgvRecordPtr DVD_To_WMV_MP3_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                      std::int32_t titleIndex, DNEncoderConfig config) {
    return DNBuildDVDArgv(
        node, titleIndex, config, "DVD_To_WMV_MP3_Default_With_QVEncoder",
        Group_DVDTitle_To_WMV_With_QVEncoder, [](DNMEDVDArgvBuild& build) {
            build.appendSource();
            build.appendStart();
            // The encoder's own bitrate: the profile's plays no part.
            build.append({"-of", "lavf", "-lavfopts", "format=wmv", "-ovc", "lavc", "-lavcopts",
                          "aglobal=1:vglobal=1:vcodec=wmv2:autoaspect"});
            build.appendSampleRate();
            build.appendChannels();
            // Without an audio bitrate the text ends in "br=" and is still appended, but the build
            // is already marked as failed and gives no record.
            build.append({"-oac", "mp3lame", "-lameopts", DNMEDVDLameOptions(build, "mode=0:cbr")});
            build.append({"-af", DNMEDVDResampledVolumeFilter(build)});
            build.appendFilter();
            build.appendAspect();
            build.appendFrameRate();
            build.appendTags();
            // Must stay ahead of appendSubtitles, which reads the language stored here when only
            // forced subtitles are wanted.
            build.appendAudioTrack();
            build.appendSubtitles();
            build.appendOutput();
            build.appendEnd();
        });
}
