// The 3GP and 3G2 builders of the file table, for phones: H.264 (profile codec "h264") or
// MPEG-4 Visual through Xvid (any other codec), with AAC sound. The two containers differ only in
// the name given to the engine. A file group is joined instead (Video_Concat_With_DAZuruziv).
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_3GP_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_3G2_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);

// The two variants the builders above choose between.
DNArgvRecordPtr Video_To_GP_H264_With_DAZuruziv(bool is3G2, const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_GP_XVID_With_DAZuruziv(bool is3G2, const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config);
