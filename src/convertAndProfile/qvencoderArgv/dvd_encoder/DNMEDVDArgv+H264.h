// The H.264 disc builders: one DVD title as H.264 video (x264, baseline) with AAC audio in a
// container of the engine's lavf muxer. The generic builder takes the container name; the
// adapters name it for the rows of the disc table. A merged node is joined by
// Merge_DVDTitle_To_H264_Default_With_QVEncoder instead. One pass only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The blocks of the family with the container and the x264 option text ("{}" where the profile's
// video bitrate goes), for the members and for builders that vary them (the transport stream).
DNArgvRecordPtr DNBuildDVDH264Argv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                   const DNEncoderConfig& config, const std::string& container,
                                   const char* x264Options, const char* builderName);

DNArgvRecordPtr _DVD_To_H264_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                    std::int32_t titleIndex, DNEncoderConfig config,
                                                    const std::string& container);

// "mov" when the profile's suffix is mov in any case, else "ipod" (mp4, m4v and the rest).
DNArgvRecordPtr DVD_To_H264_MovOrIpod_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t titleIndex, DNEncoderConfig config);
// "psp" whatever the suffix; the file still takes the profile's suffix.
DNArgvRecordPtr DVD_To_H264_PSP_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config);
// "mp4". No row names it.
DNArgvRecordPtr DVD_To_H264_MP4_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config);
// The same blocks in an MP4 with the encoder's high profile at level 4.1. No row names it.
DNArgvRecordPtr DVD_To_PS_H264_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config);
