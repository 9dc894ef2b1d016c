// The merged-title builders: the joining run of a merged-titles node (DNDVDGroupTitle), after
// each of its titles was converted alone and its builder stored the title's output path on it.
// The vector is "encoder", those paths in the node's order, the family's container and codec
// options (video always copied), "-o" with the joined file (no title part; stored as the node's
// output name) and "-cache" "8192"; the run length is 0. When the titles' runs wrote their sound
// apart (DNEncoderConfig::joinSound), the sound is theirs, encoded once with the family's encoder
// at the profile's bitrate, rate and channels (AC-3 where the profile keeps the disc's sound),
// and "-joinedsound" has the engine lay each title's sound with its picture. No row of the disc
// table names them: the generic builders hand merged nodes to their family's member. A node that
// is no merged-titles node, or a title without an output path (it was never converted), fails
// the item with a logged reason.
#pragma once

#include <cstdint>
#include <memory>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// AAC audio at the profile's bitrate, "-aspect" unless the profile keeps the source's, ipod format.
DNArgvRecordPtr Merge_DVDTitle_To_H264_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                              std::int32_t titleIndex,
                                                              DNEncoderConfig config);
DNArgvRecordPtr Merge_DVDTitle_To_AVC_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                             std::int32_t titleIndex, DNEncoderConfig config);
// AAC audio through lavc, ipod format.
DNArgvRecordPtr Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                               std::int32_t titleIndex,
                                                               DNEncoderConfig config);
// Audio copied too.
DNArgvRecordPtr Group_DVDTitle_To_FLV_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Group_DVDTitle_To_WMV_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Group_DVDTitle_To_AVI_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Group_DVDTitle_To_MPEG2_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t titleIndex, DNEncoderConfig config);
DNArgvRecordPtr Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder(
    const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex, DNEncoderConfig config);
