// The FLV builder of the disc engine: lavc Flash video at the profile's bitrate and
// average-bitrate MP3 sound. Flash files carry no tags here, so the vector has no "-info". A
// merged node is joined instead (Group_DVDTitle_To_FLV_With_QVEncoder).
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// Reads the configuration's high-quality flag (macroblock decision 2, else bicubic scaling).
DNArgvRecordPtr DVD_To_FLV_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                          std::int32_t titleIndex, DNEncoderConfig config);
