// The transport-stream builders of the disc engine, which the M2TS, MTS and TS profiles share
// (the output takes the profile's suffix):
// - H.264: the H.264 builder's vector in an MPEG transport stream, without global headers;
// - MPEG-4: the MPEG-4 builder's vector in an MPEG transport stream, without video global headers
//   and with the channel count after the audio choice; one pass or two;
// - MPEG-2: the MP2 MPEG-2 builder's vector, argument for argument (an MPEG program stream).
// A merged node is joined by the merged-title builder of the codec.
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr DVD_To_TS_H264_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                      std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr DVD_To_TS_MPEG4_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr DVD_To_TS_MPEG2_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t titleIndex, DNEncoderConfig config);
