/*
 * Builds the player's stream dump command for one title and sets the record's run length. The
 * lambda adds the source address, start, dump target and end, then works out the length for the
 * code after the build.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+FullBackup+MPEG2.h"

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

DNArgvRecordPtr DVD_To_DVD_FullBackup_MPEG2_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                           std::int32_t titleIndex, DNEncoderConfig config) {
    std::int32_t runLength = 0;
    DNArgvRecordPtr record =
        DNBuildDVDArgv(node, titleIndex, config, "DVD_To_DVD_FullBackup_MPEG2_With_QVEncoder", nullptr,
                       [&runLength](DNMEDVDArgvBuild& build) {
                           build.appendSourceAddress();
                           build.appendStart();
                           build.append({"-dumpstream", "-dumpfile", build.makeOutputPath()});
                           build.appendEnd();
                           // A trimmed length of 600 in a title of 3600 gives 600; a trimmed
                           // length of 0 or less falls back to 3600.
                           const std::int32_t kept = build.trimmedLength();
                           runLength = kept > 0 ? kept : build.title().length();
                       });
    if (record) record->runLength = runLength;
    return record;
}
