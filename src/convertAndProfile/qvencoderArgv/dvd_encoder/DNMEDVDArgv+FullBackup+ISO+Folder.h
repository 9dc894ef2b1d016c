// The disc-image backup: the ISO backup tool copies the whole DVD source (disc, folder or image)
// into an ISO image. Its vector is the tool's own: the source, the image path and "iso". The image
// carries no title part in its name. It serves single titles: a merged-titles node fails the item
// with a logged reason.
//
// Called on the conversion thread, one build at a time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The run length is the title's length whatever its trim (the tool copies the whole source); the
// image path is stored as the title's output name.
DNArgvRecordPtr DVD_To_DVD_MainBackup_ISO(const std::shared_ptr<NXBasicMediaNode>& node,
                                          std::int32_t titleIndex, DNEncoderConfig config);
