// Audio-only builders of the file table: AAC, AC-3, AIFF, ALAC, AU, CAF and DTS. Each turns the
// chosen sound track of a file into an audio file; a file group is joined by the member's own join
// (the DAZuruziv_*_Concat functions), which encodes the concatenated sound of the members'
// lossless conversions.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The AAC member names no container: the output path's suffix tells the engine (ADTS or MP4).
DNArgvRecordPtr Video_To_AAC_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_AC3_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_AIFF_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_ALAC_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_AU_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                           std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_CAF_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_DTS_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);

// The joins of a file group whose members the same builder has converted.
DNArgvRecordPtr DAZuruziv_AAC_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_AC3_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_AIFF_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_ALAC_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_AU_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_CAF_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
DNArgvRecordPtr DAZuruziv_DTS_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config);
