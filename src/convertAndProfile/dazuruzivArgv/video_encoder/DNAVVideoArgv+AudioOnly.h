// Audio-only builders of the file table: FLAC, M4R (AAC in an MP4 ringtone file), MP3, OGG Vorbis,
// RA (AC-3 in a RealMedia file), WAV and WMA. A file group is joined by its member's own join
// (the DAZuruziv_*_Concat functions), which encodes the concatenated sound of the members'
// lossless conversions.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr Video_To_FLAC_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_M4R_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_MP3_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_OGG_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_RA_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                           std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_WAV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_WMA_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);

// The joins of a file group whose members the same builder has converted.
DNArgvRecordPtr DAZuruziv_FLAC_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_M4R_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_MP3_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_OGG_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_RA_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_WAV_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_WMA_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
