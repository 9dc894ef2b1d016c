// A job works its item out once: the configuration from the settings, the kind of node (the only
// place that tests it), the file or the group's members, the profile, the builder and the engine.
// Stop, progress and events reach the job from other threads.
#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include <unistd.h>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNMainWindowSetting.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"
#include "model/DNDVDGroupTitle.h"
#include "model/DNFileGroupNode.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"

namespace {

// The node classes the manager converts, by exact class: a subclass is not the class it extends.
enum class NodeKind { None, File, Slideshow, FileGroup, DVDTitle, MergedTitles, Other };

// The null test has to come first, because typeid of a dereferenced null pointer throws
// std::bad_typeid. Since the classes are compared exactly, the order of the other tests does not
// matter, and a subclass of a listed class ends up as Other and is refused.
NodeKind kindOf(const NXBasicMediaNode* node) {
    if (node == nullptr) return NodeKind::None;
    const std::type_info& type = typeid(*node);
    if (type == typeid(DNFileNode)) return NodeKind::File;
    if (type == typeid(DNGraphicsNode)) return NodeKind::Slideshow;
    if (type == typeid(DNFileGroupNode)) return NodeKind::FileGroup;
    if (type == typeid(DNDVDNode)) return NodeKind::DVDTitle;
    if (type == typeid(DNDVDGroupTitle)) return NodeKind::MergedTitles;
    return NodeKind::Other;
}

void noteUnsupported(const NXBasicMediaNode* node) {
    DNLog("An item of kind %s cannot be converted.", node ? typeid(*node).name() : "none");
    convert_manager::noteFailure(DNFailureUnsupportedItem);
}

std::string outputFolderFromSettings() {
    std::string folder = DNSetting::shareSetting()->appSetting()->videoOutputDirectory();
    if (folder.empty()) folder = DNSetting::libraryFolder();
    // The comparison is >= because the terminating null needs a place too: a path of exactly
    // MaxCharLength characters is already replaced.
    if (folder.size() >= MaxCharLength) {
        DNLog("Warrning: the output path is too long to use for encoder, So replace it with home directory.");
        folder = platform::StandardFolders::homeFolder();
    }
    return folder;
}

DNEncoderConfig configurationFromSettings() {
    auto setting = DNSetting::shareSetting()->mainWindowSetting();
    DNEncoderConfig config;
    const bool safeMode = setting->safemode();
    // One setting drives three fields, and this one runs opposite to it: safe mode on gives 0 here
    // and 1 in safeMode and engineSafeMode.
    config.useDVDNavigation = safeMode ? 0 : 1;
    config.deinterlace = setting->deinterlacing() ? 1 : 0;
    config.safeMode = safeMode ? 1 : 0;
    config.engineSafeMode = safeMode ? 1 : 0;
    config.highQuality = setting->highQuality() ? 1 : 0;
    config.cpuCores = setting->cpuCore();
    config.setOutputFolder(outputFolderFromSettings());
    // Every job starts as single-pass; runInPasses fills these three fields for its two runs and
    // clears them again afterwards.
    config.twoPass = 0;
    config.passIndex = 0;
    config.passLogPath[0] = '\0';
    return config;
}

// The converter would only fail later, and with words that hide which folder is meant.
bool outputFolderIsUsable(std::string folder) {
    if (folder.empty()) folder = platform::StandardFolders::homeFolder();  // as the builders take it
    if (!platform::FileManager::isDirectory(folder)) {
        DNLog("The output folder %s does not exist; nothing can be converted into it.", folder.c_str());
        convert_manager::noteFailure(DNFailureOutputFolderMissing);
        return false;
    }
    // Creating a file in a folder takes both write and search permission on it, so both are asked
    // for.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        DNLog("The output folder %s cannot be written to.", folder.c_str());
        convert_manager::noteFailure(DNFailureOutputFolderNotWritable);
        return false;
    }
    return true;
}

}  // namespace

namespace convert_manager {

// The user's two-pass choice counts only when the profile has a video codec; a sound-only profile
// runs once even with the choice switched on.
std::int32_t passCountOf(const DNProfile& profile) {
    return profile.userEnableTwopassCode() && profile.videoCodec() ? 2 : 1;
}

// A null result means the reason has already been noted, so a caller only has to give up. The
// static cast is sound because kindOf matched the exact class.
std::shared_ptr<DNFileNode> fileToConvert(const std::shared_ptr<NXBasicMediaNode>& node) {
    switch (kindOf(node.get())) {
        case NodeKind::File:
            return std::static_pointer_cast<DNFileNode>(node);
        case NodeKind::Slideshow: {
            const auto& show = static_cast<const DNGraphicsNode&>(*node);
            if (show.fileNode()) return show.fileNode();
            DNLog("The slideshow %s has not been rendered into a movie, so it cannot be converted.",
                  show.path().c_str());
            noteFailure(DNFailureSlideshowNotRendered);
            return nullptr;
        }
        default:
            noteUnsupported(node.get());
            return nullptr;
    }
}

ConvertJob::ConvertJob(DNConvertEventCallback callback, void* owner, std::int32_t titleIndex)
    : callback_(callback), owner_(owner), titleIndex_(titleIndex) {}

// The order matters: the folder check reads config_, and the start relies on the mode, file,
// engine and builder that workOut leaves in the job. No engine runs until all of them are settled.
std::int32_t ConvertJob::convert(const std::shared_ptr<NXBasicMediaNode>& node) {
    config_ = configurationFromSettings();
    if (!outputFolderIsUsable(config_.outputFolderPath())) return -1;
    if (!workOut(node)) return -1;
    return _VideoZadodeded_Start();
}

// Returns false only after a step has refused the item. The two DVD cases return from inside the
// switch, so they bypass the sound check and the choice of the general converter below it.
bool ConvertJob::workOut(const std::shared_ptr<NXBasicMediaNode>& node) {
    switch (kindOf(node.get())) {
        case NodeKind::None:
            DNLog("There is no item to convert.");
            noteFailure(DNFailureUnsupportedItem);
            return false;
        case NodeKind::Other:
            std::fprintf(stderr, "not implement(check the type of input node), return... \n");
            noteUnsupported(node.get());
            return false;
        case NodeKind::File:
        case NodeKind::Slideshow:
            mode_ = DNConvertModeFile;
            file_ = fileToConvert(node);
            if (!file_) return false;
            profile_ = file_->profile();
            // A missing profile is let through here and by hasSoundForProfile; findBuilder is
            // where it is refused.
            if (profile_) passCount_ = passCountOf(*profile_);
            // A file has one part per pass, so 2 under a two-pass profile; readLocked hands this
            // count to the engine together with the number of runs begun.
            partCount_ = passCount_;
            break;
        case NodeKind::FileGroup:
            mode_ = DNConvertModeGroup;
            if (!workOutGroup(std::static_pointer_cast<DNFileGroupNode>(node))) return false;
            break;
        case NodeKind::DVDTitle:
            return workOutTitle(std::static_pointer_cast<DNDVDNode>(node)) && findBuilder();
        case NodeKind::MergedTitles:
            return workOutMergedTitles(std::static_pointer_cast<DNDVDGroupTitle>(node)) && findBuilder();
    }
    if (!hasSoundForProfile()) return false;
    // Files, groups of files and rendered slideshows all run on the general converter.
    engineType_ = DNEngineDAZuruziv;
    // The result is not tested here: runOnEngine checks for a null engine and notes the failure
    // when a run is due.
    engine_ = makeEngine(engineType_);
    return findBuilder();
}

bool ConvertJob::hasSoundForProfile() const {
    if (!profile_ || !profile_->writesSoundOnly()) return true;
    const auto bringsSound = [](const std::shared_ptr<DNFileNode>& file) {
        return file->selectedAudioTrack() != nullptr;
    };
    // The converter would be given nothing to write, and fail with a status that does not say why.
    if (mode_ != DNConvertModeGroup) {
        // file_ cannot be null at this point, because workOut has already returned when there was
        // no file.
        if (bringsSound(file_)) return true;
        DNLog("%s has no sound for the sound-only profile, so it is not converted.", file_->path().c_str());
    } else {
        // The join takes silence for a member without sound, so one member with sound is enough.
        if (std::ranges::any_of(members_, bringsSound)) return true;
        DNLog("No member of the group has sound for the sound-only profile, so it is not converted.");
    }
    noteFailure(DNFailureNoSoundForProfile);
    return false;
}

bool ConvertJob::findBuilder() {
    if (!profile_) {
        DNLog("The item has no output profile, so it cannot be converted.");
        noteFailure(DNFailureNoProfile);
        return false;
    }
    const std::string name = profile_->argvAssembler();
    builder_ = DNFindArgvAssembler(name);
    if (builder_ != nullptr) return true;
    std::fprintf(stderr, "cannot find argument assember, check the profile configure file... \n");
    DNLog("cannot find argument assember \"%s\" of the profile \"%s\", check the profile configure file...",
          name.c_str(), profile_->title().c_str());
    noteFailure(DNFailureNoBuilder);
    return false;
}

bool ConvertJob::stopRequested() const {
    std::lock_guard lock(lock_);
    return stopRequested_;
}

// The flag is kept even when no run is active. _VideoZadodeded tests it before each run, and
// LoadedEngine::load tests it again under this lock after the engine is set up, so a stop arriving
// between runs is not lost. runActive_ also guarantees that engine_ exists.
void ConvertJob::requestStop() {
    std::lock_guard lock(lock_);
    stopRequested_ = true;
    if (runActive_) engine_->stop();
}

// Empty before, between and after runs; DNVideoZadodededProgress then answers with the figures it
// handed out last.
std::optional<EngineReading> ConvertJob::readProgress() {
    std::lock_guard lock(lock_);
    if (!runActive_) return std::nullopt;
    return readLocked();
}

// The caller must already hold lock_, as readProgress and the LoadedEngine destructor do, and the
// engine must still be loaded.
EngineReading ConvertJob::readLocked() {
    // Read once, since relayEvent can raise the count from another thread meanwhile; the percent
    // and the converted time must refer to the same run.
    const std::int32_t started = startedCount_.load();
    EngineReading reading = engine_->read(ProgressParts{mode_, partCount_, started});
    // With members of 60, 30 and 45 seconds in one pass each, 10 seconds into the second run gives
    // 60 + 10 = 70; during the join, the fourth run, it is the full 135.
    if (mode_ == DNConvertModeGroup)
        reading.figures.convertedTime =
            DNGroupConvertedTime(memberSeconds_, passCount_, started, reading.figures.convertedTime);
    return reading;
}

// Each run overwrites these figures as its engine is taken down, so after a group they are those
// of the join.
DNEncodeProgress ConvertJob::figuresAtLastRunEnd() const {
    std::lock_guard lock(lock_);
    return figuresAtRunEnd_;
}

std::int32_t ConvertJob::videoLength() {
    std::lock_guard lock(lock_);
    return runActive_ ? engine_->videoLength() : 0;
}

// The count goes up before the callback is called, so a callback that asks for progress already
// sees the new run counted.
void ConvertJob::relayEvent(std::int32_t code) {
    if (code == DNConvertEventStarted) ++startedCount_;
    if (callback_ != nullptr) callback_(owner_, code);
}

}  // namespace convert_manager
