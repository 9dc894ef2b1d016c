// The Matroska builders of the file table: H.264 or Xvid video with the profile's audio encoder,
// and an HD flavour with the x264 "slow" preset and AAC sound. Unlike the other video builders
// they carry a chosen subtitle as a stream of its own instead of burning it into the picture; no
// other subtitle stream of the source reaches the output, whatever sound track is chosen. A
// file group is joined instead (Video_Concat_With_DAZuruziv), its sound encoded once with the
// profile's audio encoder (DNBuildVideoArgv).
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_MKV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_HD_MKV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config);
