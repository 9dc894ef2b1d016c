// The main-title backup: one DVD title's video and one audio stream copied into a DVD-style MPEG
// program stream by the disc engine. A merged-titles node is joined instead
// (Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder).
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

DNArgvRecordPtr DVD_To_DVD_MainBackup_MPEG2_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                           std::int32_t titleIndex, DNEncoderConfig config);
