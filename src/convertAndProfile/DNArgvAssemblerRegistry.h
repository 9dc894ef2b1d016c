// The builder registry: a profile names its argument builder by text ("ArgvAssembler"), and two
// constant tables turn that text into the builder, the disc table first and the file table second.
// A builder turns one media node, a title index and the encoder configuration into a DNArgvRecord.
//
// The tables are constant and may be searched from any thread; builders run on the conversion
// thread, one at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "convertAndProfile/DNArgvRecord.h"

class NXBasicMediaNode;

// The encoder configuration that the conversion manager fills from the settings for each item and
// passes by value to every builder. Flags are 1 or 0.
struct DNEncoderConfig {
    std::uint8_t useDVDNavigation = 0;
    std::uint8_t deinterlace = 0;
    std::uint8_t safeMode = 0;
    // Also makes the file builders select streams by index instead of by identifier (but for a
    // program stream's subpicture, GenSubtitleStreamMark).
    std::uint8_t engineSafeMode = 0;
    std::uint8_t highQuality = 0;
    std::int32_t cpuCores = 0;
    // Zero-terminated UTF-8; empty means the home folder.
    char outputFolder[MaxCharLength] = {};
    std::uint8_t twoPass = 0;
    std::int32_t passIndex = 0;
    char passLogPath[MaxCharLength] = {};
    // Set while the members of a group are converted, and for their join, to the rate the members'
    // pictures are made into frames at ("30000/1001"); empty otherwise. A join copies the members'
    // streams end to end, so each member's picture is made a whole number of frames at that steady
    // rate and its sound (see joinSound) exactly as long, and the join lays each member at the end
    // of the one before.
    char joinFrameRate[24] = {};
    // Set with it when the joined file has sound: each member's sound, or silence for a member
    // without any, lasts exactly its picture, which a file group's member holds over a sound that
    // runs on past it (DNJoinMemberMilliseconds). Set alone while the members of a sound-only
    // join are converted: each is written losslessly, for the join to encode once.
    std::uint8_t joinSound = 0;

    // False, leaving the folder as it was, when the path does not fit.
    bool setOutputFolder(const std::string& path) {
        if (path.size() >= sizeof outputFolder) return false;
        std::memcpy(outputFolder, path.c_str(), path.size() + 1);
        return true;
    }
    std::string outputFolderPath() const {
        return std::string(outputFolder, strnlen(outputFolder, sizeof outputFolder));
    }
    // False, leaving the rate as it was, when the text does not fit.
    bool setJoinFrameRate(const std::string& rate) {
        if (rate.size() >= sizeof joinFrameRate) return false;
        std::memcpy(joinFrameRate, rate.c_str(), rate.size() + 1);
        return true;
    }
    std::string joinFrameRateText() const {
        return std::string(joinFrameRate, strnlen(joinFrameRate, sizeof joinFrameRate));
    }
};

// A builder: null when it cannot build for this node; it has then logged why, and the conversion
// manager fails the item.
using DNArgvAssembler = DNArgvRecordPtr (*)(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config);

// One row of a table: a builder name as profiles carry it, and its builder.
struct DNArgvAssemblerRow {
    const char* name;
    DNArgvAssembler assembler;
};

// The disc table, 299 rows in table order (one name stands twice), and the file table, 42 rows.
std::span<const DNArgvAssemblerRow> DNQVEncoderArgvAssemblerRows();
std::span<const DNArgvAssemblerRow> DNDAZuruzivArgvAssemblerRows();

// The registry search: the disc table, then the file table. Names are compared exactly, letter
// case included; null when neither table has a builder for the name.
DNArgvAssembler DNFindArgvAssembler(const std::string& name);
// The search of one table alone: the builder of the first row of that name, or null.
DNArgvAssembler DNFindQVEncoderArgvAssembler(const std::string& name);
DNArgvAssembler DNFindDAZuruzivArgvAssembler(const std::string& name);
// Whether either table has a row of that name, whether or not its builder exists yet.
bool DNIsArgvAssemblerName(const std::string& name);

// Development aids: read every profile file of the bundle's DVD or video profile folder and
// print to standard output the files that name no builder and the names no table can serve, with
// totals. True when every profile is served. Nothing in the running program calls them.
bool DNCheckQVEncoderArgvAssemblers();
bool DNCheckDAZuruzivArgvAssemblers();
bool DNCheckArgvAssemblers();
