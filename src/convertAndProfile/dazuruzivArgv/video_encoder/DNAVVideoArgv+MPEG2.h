// The MPEG-2, MPEG-1 and VOB builders of the file table: MPEG-2 video with MP2 or AC-3 sound,
// MPEG-1 video with MP2 sound, and MPEG-2 video with MP2 sound in a VOB program stream. Only the
// VOB builder names its container; the others leave it to the output path's suffix. A file group
// is joined instead (Video_Concat_With_DAZuruziv).
//
// These encoders carry only the eight standard MPEG frame rates: a source kept at its own rate
// that is not one of them is given the nearest.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_MPEG2_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_MPEG2AC3_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                 std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_MPEG1_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_VOB_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
