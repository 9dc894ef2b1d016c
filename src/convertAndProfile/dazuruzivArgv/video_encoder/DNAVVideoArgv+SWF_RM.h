// The SWF builder (the FLV flavour of H.263 video, MP3 sound) and the RealMedia builder (RV20
// video, AC-3 sound) of the file table: one frame with fixed codecs and no rate control. A chosen
// subtitle is burned into the picture. A file group is joined instead (Video_Concat_With_DAZuruziv).
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_SWF_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_RM_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                           std::int32_t titleIndex, DNEncoderConfig config);
