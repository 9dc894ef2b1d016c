// The DV builder of the file table: the engine's NTSC DV target for a 720x480 profile and its PAL
// DV target otherwise, which fix the codecs, frame size and rate and the sound. The picture is
// always fitted and padded to the profile's frame size. A file group is joined instead
// (Video_Concat_With_DAZuruziv).
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_DV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                           std::int32_t titleIndex, DNEncoderConfig config);
