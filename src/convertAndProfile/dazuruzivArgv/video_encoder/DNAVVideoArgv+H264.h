// The H.264 builders of the file table: H.264 video with AAC audio in an MP4, iPod-flavoured MP4
// or QuickTime file. A file group is joined instead (Video_Concat_With_DAZuruziv).
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_H264_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config);
// The same frame with the encoder's "slow" preset in place of the tuning pairs.
DNArgvRecordPtr Video_To_HD_H264_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config);
