// The MPEG-2 builders of the disc engine: MPEG-2 video in an MPEG program stream, with the DVD's
// sound copied (DVD multiplexing, DVD rate limits), re-encoded to MP2 (plain MPEG-2 multiplexing)
// or re-encoded to AC-3 (DVD multiplexing). The title's volume, the profile's sample rate and
// aspect take no part: the codec options say "autoaspect" and the engine keeps the rate.
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The peak video rates in kbit/s that the members ask of the encoder ("vrc_maxrate"). A profile
// bitrate above its member's cap is lowered to the cap, with a log line, since the encoder refuses
// an average above the peak.
inline constexpr int DNMEDVDMPEG2DVDMaxVideoBitrate = 5800;
inline constexpr int DNMEDVDMPEG2MaxVideoBitrate = 20000;

// Copies the selected track, giving its channel count; always ends with "-mc" "0". A merged node
// is joined instead (Group_DVDTitle_To_MPEG2_With_QVEncoder). Cap: DNMEDVDMPEG2DVDMaxVideoBitrate.
DNArgvRecordPtr DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                             std::int32_t titleIndex, DNEncoderConfig config);
// MP2 at the profile's bitrate and channel count. A merged node is joined instead
// (Group_DVDTitle_To_MPEG2_With_QVEncoder). Cap: DNMEDVDMPEG2MaxVideoBitrate.
DNArgvRecordPtr DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder(
    const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex, DNEncoderConfig config);
// AC-3 at the profile's bitrate and channel count. No profile names it. A merged node is built as
// a DVD node (its title at the index), not joined. Cap: DNMEDVDMPEG2DVDMaxVideoBitrate.
DNArgvRecordPtr DVD_To_MPEG2_AC3_Reencode_Default_With_QVEncoder(
    const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex, DNEncoderConfig config);

// The MP2 member's vector under another builder's name, for the transport-stream builders.
DNArgvRecordPtr DNBuildDVDMPEG2MP2Argv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                       const DNEncoderConfig& config, const char* builderName);
