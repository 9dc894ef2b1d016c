// Helpers of the conversion pipeline tests: nodes made from the converter fixture media by the
// file loader, profiles from the shipped catalogue, the output folder in the settings, a converter
// paced at the speed of its input, the log, and ffprobe's view of an output.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"

namespace encoder_test {

using dazuruziv::testing::media;
using dazuruziv::testing::probe;
using dazuruziv::testing::streamOf;

// A profile of the shipped catalogue by file name ("MP4_H264_profile").
std::shared_ptr<DNProfile> catalogueProfile(const std::string& name);
// File names of every file profile of the catalogue; known before the bundle is, when the test
// cases are listed.
std::vector<std::string> catalogueFileProfileNames();

// A node for the fixture file as the file loader makes it, with the profile and an output name.
std::shared_ptr<DNFileNode> fileNodeOf(const std::string& mediaName,
                                       const std::shared_ptr<DNProfile>& profile,
                                       const std::string& outputName);
// A node for any file, with one 160x120 video track of the given length and one audio track,
// as the loader would describe it; for files the loader itself refuses.
std::shared_ptr<DNFileNode> describedNode(const std::string& path, float duration,
                                          const std::shared_ptr<DNProfile>& profile);
std::shared_ptr<DNFileGroupNode> groupOf(const std::vector<std::shared_ptr<DNFileNode>>& members,
                                         const std::shared_ptr<DNProfile>& profile,
                                         const std::string& outputName);

// A fresh folder that the settings name as the output folder.
std::string useNewOutputFolder();
// Names of the entries of a folder (none when it is missing).
std::vector<std::string> entriesOf(const std::string& folder);
// Entries of the user's temporary folder whose names begin with the prefix.
std::vector<std::string> temporaryEntries(const std::string& prefix);

// While it lives, the engine runs a converter that reads its input no faster than it plays, so
// that a run of a few seconds of media lasts those seconds and can be watched or stopped.
class PacedConverter {
public:
    PacedConverter();
    ~PacedConverter();
    PacedConverter(const PacedConverter&) = delete;
    PacedConverter& operator=(const PacedConverter&) = delete;
};

// What the log holds from now on.
class LogWatch {
public:
    LogWatch();
    std::string added() const;

private:
    std::size_t start_ = 0;
};

// Runs the main loop until the predicate holds or the seconds have passed.
bool runMainLoopUntil(const std::function<bool()>& predicate, double seconds);

}  // namespace encoder_test
