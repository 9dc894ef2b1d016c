// The AVC builder of the disc engine: H.264 baseline video at a fixed quality factor and AAC
// sound in an MP4 file. The profile's video bitrate plays no part. A merged node is joined instead
// (Merge_DVDTitle_To_AVC_Default_With_QVEncoder).
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr DVD_To_AVC_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config);
