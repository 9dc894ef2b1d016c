// The MPEG-4 disc builders: one DVD title with the engine's lavc encoders (the profile's video
// codec, AAC audio) in a container of its lavf muxer, in one pass or two. In a two-pass run the
// conversion manager calls the builder with pass index 0 and then 1 and the same pass-log path;
// the first pass writes to /dev/null. A merged node is joined by
// Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The blocks of the family with the container and the codec option text up to the thread count
// ("{}" for the profile's video codec, video and audio bitrates and the core count; a pass adds
// ":vpass=N"), the channel count before the aspect or, when asked, right after the audio choice;
// for the members and for builders that vary them (the transport stream).
DNArgvRecordPtr DNBuildDVDMPEG4Argv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                    const DNEncoderConfig& config, const std::string& container,
                                    const char* codecOptions, bool channelsAfterAudioTrack,
                                    const char* builderName);

DNArgvRecordPtr _DVD_To_MPEG4_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t titleIndex, DNEncoderConfig config,
                                                     const std::string& container);

// "mov" when the profile's suffix is mov in any case, else "ipod".
DNArgvRecordPtr DVD_To_MPEG4_MovOrIpod_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                      std::int32_t titleIndex, DNEncoderConfig config);
// "psp" whatever the suffix.
DNArgvRecordPtr DVD_To_MPEG4_PSP_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config);
// "mp4". No row names it.
DNArgvRecordPtr DVD_To_MPEG4_MP4_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config);
// The same blocks in an MP4 with the encoder's arithmetic coder and no level. No row names it.
DNArgvRecordPtr DVD_To_PS_MPEG4_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config);
