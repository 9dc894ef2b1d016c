/*
 * Builds the three-argument command of the ISO backup tool and sets the record's run length. The
 * title length is only reachable inside the lambda, so it is carried out through a local variable
 * and stored once the record exists.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+FullBackup+ISO+Folder.h"

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

DNArgvRecordPtr DVD_To_DVD_MainBackup_ISO(const std::shared_ptr<NXBasicMediaNode>& node,
                                          std::int32_t titleIndex, DNEncoderConfig config) {
    std::int32_t runLength = 0;
    DNArgvRecordPtr record = DNBuildDVDArgv(node, titleIndex, config, "DVD_To_DVD_MainBackup_ISO", nullptr,
                                            [&runLength](DNMEDVDArgvBuild& build) {
                                                const std::string source = build.sourceLocation();
                                                // Tested before anything is appended, because the
                                                // source is the tool's first positional argument.
                                                if (source.empty())
                                                    build.fail("the DVD source has no device or path");
                                                build.append({source, build.makeOutputPath(false), "iso"});
                                                runLength = build.title().length();
                                            });
    // The record can be null, and then there is nothing to store the length in.
    if (record) record->runLength = runLength;
    return record;
}
