// The Flash video builders of the file table, with MP3 sound: FLV with the format's own H.263
// flavour (profile codec "h263") or H.264, and F4V always with H.264. A file group is joined instead
// (Video_Concat_With_DAZuruziv), its sound encoded to MP3 once (DNBuildVideoArgv).
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_FLV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_F4V_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
