// The DVD-Video builders of the file table: a program stream for one television standard, whose
// codecs, rates and picture size the engine's DVD target chooses. The picture is fitted and padded
// to the profile's frame size whatever the node's own choice. A file group is joined instead
// (Video_Concat_With_DAZuruziv), without the target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_NTSCDVD_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_PALDVD_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config);
// The standard is "NTSC" or "PAL"; the target is its lower-cased name followed by "-dvd".
DNArgvRecordPtr Video_To_DVD_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config,
                                            const std::string& standard);
