// The AVI and MP4-with-MP3 builders of the file table: MPEG-4 Part 2 video with MP3 sound, in an
// AVI file whose video carries the DivX or Xvid tag, or in an MP4 file. A file group is joined
// instead (Video_Concat_With_DAZuruziv), its sound encoded to MP3 once (DNBuildVideoArgv).
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The tag is "DIVX" when the profile's video codec says DivX (in any letter case), else "XVID".
DNArgvRecordPtr Video_To_AVI_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_MP4_MP3Audio_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t titleIndex, DNEncoderConfig config);
