/*
 * Builds the argument vector that copies a DVD title's video and one audio track into a program
 * stream without encoding. DNBuildDVDArgv runs the block for a single title and is given the
 * joining builder for merged nodes.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MainBackup+MPEG2.h"

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

DNArgvRecordPtr DVD_To_DVD_MainBackup_MPEG2_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                           std::int32_t titleIndex, DNEncoderConfig config) {
    return DNBuildDVDArgv(node, titleIndex, config, "DVD_To_DVD_MainBackup_MPEG2_With_QVEncoder",
                          Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder, [](DNMEDVDArgvBuild& build) {
                              build.appendSource();
                              build.appendStart();
                              // With both streams copied, no codec options, filter or frame rate
                              // are given.
                              build.append({"-ovc", "copy", "-oac", "copy"});
                              build.append({"-of", "mpeg", "-mpegopts", "format=dvd:tsaf"});
                              build.appendAudioTrack();
                              build.appendOutput();
                              build.appendEnd();
                          });
}
