/*
 * Checks both streams and the engine, runs the engine on a command line built in memory, and
 * renames its output into place. start wraps merge, so the notification is posted whether merge
 * succeeds or not, and each failing path of merge sets failureReason_ before it returns false.
 */
#include "youtube/NXStreamMergeOperation.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "Utilities/DNLogger.h"
#include "model/DNGeneralEngineLibrary.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"

bool NXStreamMergeOperation::start() {
    const bool merged = merge();
    if (!merged) DNLog("stream merge into %s failed: %s", destFile_.c_str(), failureReason_.c_str());
    platform::NotificationCenter::defaultCenter().post(Youtube_StreamMergeDoneNotification, nullptr, {},
                                                       {{"dest", destFile_}, {"succeeded", merged}});
    return merged;
}

bool NXStreamMergeOperation::merge() {
    // Cleared first, so a second run of the same object does not show the earlier reason.
    failureReason_.clear();
    // The picture is checked first, so its path is the one named when both streams are missing.
    for (const std::string* input : {&videoStreamFile_, &audioStreamFile_}) {
        if (!platform::FileManager::fileExists(*input)) {
            failureReason_ = "The downloaded stream " + *input + " is missing.";
            return false;
        }
    }
    const DNDAZuruzivInterface* engine = DNGeneralEngineLibrary::shared().engine();
    if (engine == nullptr || engine->begin == nullptr || engine->run == nullptr || engine->end == nullptr) {
        failureReason_ = "The converter is missing or cannot be started.";
        return false;
    }
    // A hidden name with the destination's extension, so the engine picks the same container.
    const std::string folder = platform::FileManager::deletingLastPathComponent(destFile_);
    const std::string name = platform::FileManager::lastPathComponent(destFile_);
    const std::string merging = platform::FileManager::appendingPathComponent(folder, ".merging-" + name);
    std::vector<std::string> words = {"AVED",           "-d", "-y",   "-i",   videoStreamFile_, "-i",
                                      audioStreamFile_, "-c", "copy", merging};
    // argv points into the strings of words, so words must stay alive and unchanged until run
    // returns. Here run receives ten arguments, the first being the engine's mode.
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    engine->begin();
    const int result = engine->run(int(argv.size()), argv.data());
    engine->end();
    // A zero result is not enough: the output must exist as well. The unlink clears away a partly
    // written file.
    if (result != 0 || !platform::FileManager::fileExists(merging)) {
        ::unlink(merging.c_str());
        failureReason_ =
            "The picture and sound could not be joined (converter result " + std::to_string(result) + ").";
        return false;
    }
    // The rename replaces a file already at the destination. The streams are deleted only after it
    // succeeds, since until then they are the only complete copy to retry from.
    if (::rename(merging.c_str(), destFile_.c_str()) != 0) {
        ::unlink(merging.c_str());
        failureReason_ = "The joined video could not be named " + destFile_ + ".";
        return false;
    }
    ::unlink(videoStreamFile_.c_str());
    ::unlink(audioStreamFile_.c_str());
    return true;
}
