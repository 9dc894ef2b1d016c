/*
 * Each function only chooses a container, an option text and the name used in the log, and leaves
 * the build to the shared builder of its codec. The option texts are format strings filled in
 * there, so the number and order of their {} places must agree with the values that builder
 * supplies.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+TS.h"

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+H264.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG2.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG4.h"

namespace {

// The H.264 builder's baseline text without "global_header", which a transport stream does not
// carry (each key frame repeats the parameter sets).
constexpr const char* kTransportH264Options =
    "crf=22:sar=1/1:threads=auto:bitrate={}:level_idc=30:bframes=0:no8x8dct:frameref=6:partitions=all:"
    "keyint=60:nocabac:me=umh:subq=9:weightp=0:profile=baseline:level=30";
// The MPEG-4 builder's text without "vglobal=1", for the same reason.
constexpr const char* kTransportMPEG4Options =
    "aglobal=1:vcodec={}:level=30:vmax_b_frames=0:autoaspect:acodec=libfaac:vbitrate={}:abitrate={}:threads={"
    "}";

}  // namespace

DNArgvRecordPtr DVD_To_TS_H264_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                      std::int32_t titleIndex, DNEncoderConfig config) {
    // This text has a single place to fill, the bitrate; the other encoder settings are fixed.
    return DNBuildDVDH264Argv(node, titleIndex, config, "mpegts", kTransportH264Options,
                              "DVD_To_TS_H264_Default_With_QVEncoder");
}

DNArgvRecordPtr DVD_To_TS_MPEG4_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t titleIndex, DNEncoderConfig config) {
    // The four places are, in order, the video codec, the video bitrate, the audio bitrate and the
    // thread count.
    return DNBuildDVDMPEG4Argv(node, titleIndex, config, "mpegts", kTransportMPEG4Options,
                               /*channelsAfterAudioTrack=*/true, "DVD_To_TS_MPEG4_Default_With_QVEncoder");
}

DNArgvRecordPtr DVD_To_TS_MPEG2_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t titleIndex, DNEncoderConfig config) {
    // No container or option text is passed, so both are settled by the called builder.
    return DNBuildDVDMPEG2MP2Argv(node, titleIndex, config, "DVD_To_TS_MPEG2_Default_With_QVEncoder");
}
