// The WebM builder (VP8 video, Vorbis sound) and the ASF builder (MPEG-4 Visual video, WMA sound)
// of the file table. Neither container carries a subtitle stream, so a chosen subtitle is burned
// into the picture. A file group is joined instead (Video_Concat_With_DAZuruziv).
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_WEBM_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_ASF_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
