// The AVI builders of the disc engine: MPEG-4 Part 2 video in an AVI file, marked DX50 (the
// engine's lavc encoder) or XVID (its Xvid encoder). The DVD's sound is copied when the profile
// keeps the source's codec and has room for the track's channels, else it becomes constant-bitrate
// MP3. A merged node is joined instead (Group_DVDTitle_To_AVI_With_QVEncoder).
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr DVD_To_AVI_DIVX_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t titleIndex, DNEncoderConfig config);
// Reads the configuration's high-quality flag for the Xvid option set.
DNArgvRecordPtr DVD_To_AVI_XVID_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t titleIndex, DNEncoderConfig config);
