// The full-title backup: the player's stream dump writes one DVD title's program stream to a file
// unchanged. The vector is the player's command line after its program name (no "encoder"). It
// serves single titles: a merged-titles node fails the item with a logged reason.
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The run length is the trimmed length, or the title's whole length without a trim: the player
// reports percent, which its adapter turns into seconds.
DNArgvRecordPtr DVD_To_DVD_FullBackup_MPEG2_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                           std::int32_t titleIndex, DNEncoderConfig config);
