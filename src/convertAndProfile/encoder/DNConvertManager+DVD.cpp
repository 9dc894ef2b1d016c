// DVD titles: one title of a DVD node on the engine its profile picks, with the DVD's cover art
// in outputs that can carry it; merged titles converted one by one into a private temporary folder
// and then joined on the disc engine into the output folder, in one frame size and rate when the
// profile keeps the titles' own, each title at its own shape and its sound laid with its picture.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include <fmt/format.h>

#include "Utilities/DNLogger.h"
#include "Utilities/Image/DNImage.h"
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"
#include "convertAndProfile/encoder/DNCoverArt.h"
#include "convertAndProfile/profiles/NXProfileParser.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"
#include "model/DNDVDGroupTitle.h"
#include "model/DNDVDTitle.h"

namespace {

// Profile identities of the backups that another engine than the disc engine runs.
constexpr std::int32_t kStreamDumpProfile = 1000003;
constexpr std::int32_t kISOBackupProfile = 1000002;
constexpr std::int32_t kMKVBackupProfile = 1000005;

// The builders whose output holds one title: the sound extractions and the backups.
constexpr std::array<std::string_view, 7> kSingleTitleBuilders = {"DVD_To_Music_MP3_With_QVEncoder",
                                                                  "DVD_To_Music_AAC_With_QVEncoder",
                                                                  "DVD_To_Music_AC3_With_QVEncoder",
                                                                  "DVD_To_DVDMainBackup_MPEG_With_QVEncoder",
                                                                  "DVD_To_DVDFullBackup_MPEG_With_QVEncoder",
                                                                  "DVD_Backup_To_ISO",
                                                                  "DVD_Backup_To_MKV"};

// A title's converted length in whole seconds: its trimmed span when it is trimmed.
std::int32_t convertedSecondsOf(const DNDVDTitle& title) {
    const auto& setting = title.setting();
    const auto trim = setting ? setting->wholeSecondTrim(title.length()) : std::nullopt;
    return trim ? trim->lengthSeconds : title.length();
}

// Two passes always run on the disc engine; a backup of one pass on its own tool.
DNEngineType engineTypeOf(const DNProfile& profile, std::int32_t passCount) {
    if (passCount == 2) return DNEngineDiscCore;
    switch (profile.GlobalID()) {
        case kStreamDumpProfile:
            return DNEngineStreamDump;
        case kISOBackupProfile:
            return DNEngineISOBackup;
        case kMKVBackupProfile:
            return DNEngineDVD2MKV;
        default:
            return DNEngineDiscCore;
    }
}

// The display aspect of a title's picture as the scanner read it ("16x9"); empty when unknown.
std::string shownAspectOf(const DNDVDTitle& title) {
    if (title.videoTracks().empty()) return {};
    const DNSize shown = title.videoTracks().front()->videoAspect();
    return shown.width > 0 && shown.height > 0 ? fmt::format("{:.0f}x{:.0f}", shown.width, shown.height)
                                               : std::string();
}

// What the titles that are joined are converted with (commonMemberProfile): under "keep origin"
// each title would keep its own size, display aspect and frame rate, which a join that copies the
// pictures cannot mix. The profile is null when the profile fixes all three. Every title is padded
// into one frame, the largest that a title alone is given, and keeps its own shape inside it:
// where the profile keeps the aspect, each title's is pinned for its run (in `aspects`, in the
// order of the indexes), its own as the scanner read it, else the first one read, else 4x3.
struct MergedPictures {
    std::shared_ptr<DNProfile> profile;
    std::vector<std::string> aspects;
};

MergedPictures mergedPicturesOf(const DNDVDNode& dvd, const std::vector<std::int32_t>& titleIndexes) {
    MergedPictures merged;
    const auto& profile = dvd.profile();
    if (!profile) return merged;
    const auto keeps = [](const std::shared_ptr<NXProfileInfoBase>& option) {
        return option && DNIsKeepOrigin(option->currentValue());
    };
    const bool keepsAspect = keeps(profile->videoAspect()),
               keepsResolution = keeps(profile->videoResolution());
    std::string firstShown = "4x3";
    for (const std::int32_t titleIndex : titleIndexes) {
        const auto title = dvd.titleAtIndex(titleIndex);
        const std::string shown = title ? shownAspectOf(*title) : std::string();
        if (!shown.empty()) {
            firstShown = shown;
            break;
        }
    }
    std::vector<convert_manager::JoinedPicture> pictures;
    for (const std::int32_t titleIndex : titleIndexes) {
        const auto title = dvd.titleAtIndex(titleIndex);
        const bool hasPicture = title && !title->videoTracks().empty();
        const std::string own = hasPicture ? shownAspectOf(*title) : std::string();
        const std::string pinned =
            keepsAspect && hasPicture ? (own.empty() ? firstShown : own) : std::string();
        merged.aspects.push_back(pinned);
        if (!hasPicture) continue;
        const auto& video = title->videoTracks().front();
        const std::optional<std::string> inForce =
            keepsAspect ? std::optional<std::string>(pinned)
                        : (profile->videoAspect() ? profile->videoAspect()->currentValue() : std::nullopt);
        const DNSize shape = DNResolutionToSizeOrUnit(inForce.value_or("keep origin"), video->videoAspect());
        const DNSize size = keepsResolution && shape.width > 0 && shape.height > 0
                                ? DNMEDVDKeptResolutionSize(shape)
                                : video->videoResolution();
        pictures.push_back({size.width, size.height, pinned, title->fps()});
    }
    merged.profile = convert_manager::commonMemberProfile(*profile, pictures);
    return merged;
}

// The title's position in the DVD's list, which the builders take as the title index; -1 when the
// list no longer holds it.
std::int32_t positionOf(const DNDVDNode& dvd, const std::shared_ptr<DNDVDTitle>& title) {
    const auto titles = dvd.titles();
    const auto found = std::find(titles.begin(), titles.end(), title);
    return title && found != titles.end() ? static_cast<std::int32_t>(found - titles.begin()) : -1;
}

}  // namespace

bool DNProfileConvertsTitlesOneByOne(const DNProfile& profile) {
    const std::int32_t id = profile.GlobalID();
    if (id == kStreamDumpProfile || id == kISOBackupProfile || id == kMKVBackupProfile) return true;
    return std::find(kSingleTitleBuilders.begin(), kSingleTitleBuilders.end(), profile.argvAssembler()) !=
           kSingleTitleBuilders.end();
}

bool DNProfileBacksUpWholeDisc(const DNProfile& profile) {
    return profile.GlobalID() == kISOBackupProfile;
}

namespace convert_manager {

bool ConvertJob::workOutTitle(const std::shared_ptr<DNDVDNode>& dvd) {
    mode_ = DNConvertModeDVDTitle;
    dvd_ = dvd;
    if (!dvd->titleAtIndex(titleIndex_)) {
        DNLog("The DVD has no title at position %d.", titleIndex_);
        noteFailure(DNFailureTitleMissing);
        return false;
    }
    titleIndexes_ = {titleIndex_};
    profile_ = dvd->profile();
    if (profile_) passCount_ = passCountOf(*profile_);
    partCount_ = passCount_;
    engineType_ = profile_ ? engineTypeOf(*profile_, passCount_) : DNEngineDiscCore;
    engine_ = makeEngine(engineType_);
    return true;
}

bool ConvertJob::workOutMergedTitles(const std::shared_ptr<DNDVDGroupTitle>& merged) {
    dvd_ = merged->originalDVDNode();
    const auto titles = merged->titles();
    if (!dvd_ || titles.empty()) {
        DNLog("The merged titles have no DVD or no title to convert.");
        noteFailure(DNFailureEmptyGroup);
        return false;
    }
    for (std::size_t member = 0; member < titles.size(); ++member) {
        const std::int32_t position = positionOf(*dvd_, titles[member]);
        if (position < 0) {
            const std::string detail =
                fmt::format("Title {} of the merged titles is no longer on the disc's list.", member + 1);
            DNLog("%s", detail.c_str());
            noteFailure(DNFailureTitleMissing, detail);
            return false;
        }
        titleIndexes_.push_back(position);
    }
    // One title is converted as it is, straight into the output folder.
    if (titles.size() == 1) {
        mode_ = DNConvertModeDVDTitle;
        profile_ = dvd_->profile();
    } else {
        mode_ = DNConvertModeGroup;
        mergedTitles_ = merged;
        profile_ = merged->profile();
    }
    if (!profile_) return true;  // findBuilder says why
    if (mergedTitles_ && DNProfileConvertsTitlesOneByOne(*profile_)) {
        DNLog("The profile \"%s\" writes one title a file; its titles cannot be joined.",
              profile_->title().c_str());
        noteFailure(DNFailureTitlesNotJoined);
        return false;
    }
    if (mergedTitles_) {
        MergedPictures pictures = mergedPicturesOf(*dvd_, titleIndexes_);
        memberProfile_ = std::move(pictures.profile);
        titleAspects_ = std::move(pictures.aspects);
    }
    for (const auto& title : titles) memberSeconds_.push_back(title ? convertedSecondsOf(*title) : 0);
    passCount_ = passCountOf(*profile_);
    // Each title in its passes, then the join in one.
    partCount_ = mergedTitles_ ? static_cast<std::int32_t>(titles.size()) * passCount_ + 1 : passCount_;
    engineType_ = engineTypeOf(*profile_, passCount_);
    engine_ = makeEngine(engineType_);
    return true;
}

std::int32_t ConvertJob::convertTitle(std::int32_t titleIndex) {
    const std::int32_t result = runInPasses([&] { return _VideoZadodeded(dvd_, titleIndex, nullptr); });
    if (result == 0) addCoverArt(titleIndex);
    return result;
}

void ConvertJob::addCoverArt(std::int32_t titleIndex) {
    const auto cover = dvd_->thumbnail();
    const auto title = dvd_->titleAtIndex(titleIndex);
    if (!dvd_->dvdCover() || !cover || !title) return;
    // The conversion stands whatever becomes of its cover.
    if (!DNAddCoverArtToOutput(title->outputName(), cover->pngData()))
        DNLog("The cover art was not added to %s.", title->outputName().c_str());
}

std::int32_t ConvertJob::convertMergedTitles() {
    const std::string outputFolder = config_.outputFolderPath();
    MemberFolder titleFolder("kotitles");
    if (titleFolder.path().empty() || !config_.setOutputFolder(titleFolder.path())) {
        DNLog("There is no temporary folder for the titles to merge.");
        noteFailure(DNFailureNoTemporaryFolder);
        return -1;
    }
    if (memberProfile_) {
        titleFolder.putBackAtTheEnd([dvd = dvd_, own = dvd_->profile()] { dvd->setProfile(own); });
        dvd_->setProfile(memberProfile_);
    }
    // Each title writes its sound apart, from its picture's start, and the join encodes it once:
    // coded sound joined title by title would bring every title's encoder lead-in and last block.
    config_.joinSound = 1;
    titleFolder.putBackAtTheEnd([this] { config_.joinSound = 0; });
    for (std::size_t member = 0; member < titleIndexes_.size(); ++member) {
        const std::int32_t titleIndex = titleIndexes_[member];
        const auto title = dvd_->titleAtIndex(titleIndex);
        const auto setting = title->setting();
        // The node holds a copy of the member profile: the title's aspect is pinned on that.
        if (member < titleAspects_.size() && !titleAspects_[member].empty() && dvd_->profile() &&
            dvd_->profile()->videoAspect())
            dvd_->profile()->videoAspect()->setCurrentValue(titleAspects_[member]);
        titleFolder.putBackAtTheEnd(
            [title, setting, outputName = title->outputName(), expands = setting->autoExpandToProfile()] {
                title->setOutputName(outputName);
                setting->setAutoExpandToProfile(expands);
            });
        // Titles of other sizes are fitted to the profile's, so that they can be joined.
        setting->setAutoExpandToProfile(true);
        const std::int32_t result = runInPasses([&] { return _VideoZadodeded(dvd_, titleIndex, nullptr); });
        if (result != 0) {
            std::fprintf(stderr, "Convert Group child failed, so exit merge...\n");
            DNLog("Convert Group child title %d failed (%d), so exit merge...", titleIndex + 1, result);
            return -1;
        }
        if (stopRequested()) {
            DNLog("The conversion of the merged titles was stopped before the join.");
            return -1;
        }
    }
    config_.setOutputFolder(outputFolder);
    return _VideoZadodeded(mergedTitles_, -1, nullptr);
}

}  // namespace convert_manager
