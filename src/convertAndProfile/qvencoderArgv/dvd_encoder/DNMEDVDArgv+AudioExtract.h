// The audio extraction builders of the disc engine: the sound of one DVD title alone, written as
// a raw audio stream (video replaced by frame numbers). MP3 and AAC re-encode it at the profile's
// bitrate and sample rate; AC3 copies the chosen DVD stream as it is. They serve single titles: a
// merged-titles node, or a title without sound, fails the item with a logged reason.
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// "-lameopts" carries the title's volume as "vol=" volume × 10 / 200, the number the disc
// engine's volume block uses (100 % gives vol=5).
DNArgvRecordPtr DVD_To_MP3_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config);
// The volume takes no part.
DNArgvRecordPtr DVD_To_AAC_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config);
// No sample rate, no volume; ends with "-mc" "0" in safe mode.
DNArgvRecordPtr DVD_To_AC3_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config);
