// The ProRes builders of the file table: ProRes video with AAC sound in a QuickTime file, one entry
// per flavour (4444, 422 HQ, 422, 422 LT and proxy, whose row is spelt "Poxy"). A chosen subtitle
// is burned into the picture. A file group is joined instead (Video_Concat_With_DAZuruziv).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The frame of the five entries: a flavour number of the 4:2:2 profiles ("0" proxy to "3" HQ), or
// none for 4:4:4:4.
DNArgvRecordPtr Video_To_ProRes_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config,
                                               const std::optional<std::string>& profileNumber);

DNArgvRecordPtr Video_To_ProRes4444_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                   std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_ProRes422HQ_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                    std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_ProRes422_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_ProRes422LT_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                    std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Video_To_ProRes422Poxy_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                      std::int32_t titleIndex, DNEncoderConfig config);
