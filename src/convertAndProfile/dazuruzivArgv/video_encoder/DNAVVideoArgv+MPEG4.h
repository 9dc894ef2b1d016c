// The MPEG-4 and WMV builders of the file table: MPEG-4 Part 2 video with AAC sound in an MP4,
// iPod-flavoured MP4 or QuickTime file, and WMV video with WMA sound. A file group is joined
// instead (Video_Concat_With_DAZuruziv).
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_MPEG4_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config);
// Neither threads, encoder tuning nor rate control: the bitrate alone governs, and the output
// path's suffix names the container.
DNArgvRecordPtr Video_To_WMV2_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config);
