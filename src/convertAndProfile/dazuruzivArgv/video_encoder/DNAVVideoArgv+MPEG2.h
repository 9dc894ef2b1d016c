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
#include <span>
#include <string_view>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The frame rates the builder of that name carries ("24000/1001", "25"...): the eight standard
// MPEG rates for these builders; none for any other, whose format carries every rate.
std::span<const std::string_view> DNCarriedFrameRates(std::string_view builderName);

DNArgvRecordPtr Video_To_MPEG2_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_MPEG2AC3_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                 std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_MPEG1_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_VOB_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
