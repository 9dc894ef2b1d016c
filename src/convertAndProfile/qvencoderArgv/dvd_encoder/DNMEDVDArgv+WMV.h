// The WMV builder of the disc engine: lavc WMV 8 video at the encoder's own bitrate and
// constant-bitrate MP3 sound, resampled to the profile's rate. The profile's video bitrate plays
// no part. A merged node is joined instead (Group_DVDTitle_To_WMV_With_QVEncoder).
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr DVD_To_WMV_MP3_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                      std::int32_t titleIndex, DNEncoderConfig config);
