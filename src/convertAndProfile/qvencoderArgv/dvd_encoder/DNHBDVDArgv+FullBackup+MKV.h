// The MKV backup: the DVD-to-MKV engine converts one title to an MKV file, its video through the
// engine's MPEG-4 encoder at the profile's video bitrate and its sound copied (AAC where a copy
// cannot be kept), with every audio and subtitle stream of the title whatever the user chose, and
// the tag sheet's texts as every disc profile writes them ("-info"). It serves single titles: a
// merged-titles node fails the item with a logged reason.
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The engine reads the source's folder or image ("-i" is the path, for a disc in a drive its mount
// point). A trim names no start: the run length alone (the trimmed length) ends the run.
DNArgvRecordPtr DVD_To_DVD_MainBackup_MKV(const std::shared_ptr<NXBasicMediaNode>& node,
                                          std::int32_t titleIndex, DNEncoderConfig config);
