// A file group: every member (a slideshow as the movie it was rendered to) is converted with the
// group's profile (at the group's common frame and channels), tags and a plain copy of its own
// track choice into a private temporary folder, then the converted members are joined into the
// group's output; where the join has sound, the members' sound is lossless, for the join to encode.
// The members get their own profile, setting and tags back after their run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG2.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"
#include "model/DNFileGroupNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"

using platform::FileManager;

namespace {

std::shared_ptr<DNNodeSetting> memberSetting(const DNFileNode& member) {
    auto setting = member.setting() ? member.setting()->copyNodeSetting() : std::make_shared<DNNodeSetting>();
    setting->resetGeneralEdit();
    setting->resetTrimEdit();
    setting->resetCropEdit();
    setting->resetEffectEdit();
    setting->resetWatermarkEdit();
    setting->setAutoExpandToProfile(true);
    return setting;
}

}  // namespace

namespace convert_manager {

std::shared_ptr<DNProfile> commonMemberProfile(const DNProfile& profile, const std::vector<JoinedPicture>& pictures) {
    const auto keeps = [](const std::shared_ptr<NXProfileInfoBase>& option) {
        return option && DNIsKeepOrigin(option->currentValue());
    };
    float width = 0, height = 0, fps = 0;
    std::string aspect;
    for (const JoinedPicture& picture : pictures) {
        width = std::max(width, picture.width);
        height = std::max(height, picture.height);
        if (aspect.empty()) aspect = picture.aspect;
        // A rate outside 0..150 names no rate; the builders replace it.
        if (picture.fps > 0 && picture.fps <= 150.0f) fps = std::max(fps, picture.fps);
    }
    auto common = profile.copy();
    bool changed = false;
    if (keeps(profile.videoResolution()) && width > 1.0f && height > 1.0f) {
        common->videoResolution()->setCurrentValue(fmt::format("{:.0f}x{:.0f}", width, height));
        changed = true;
    }
    if (keeps(profile.videoAspect())) {
        common->videoAspect()->setCurrentValue(aspect.empty() ? "4x3" : aspect);
        changed = true;
    }
    if (keeps(profile.videoFrameRate()) && fps > 0) {
        // A format that carries only some rates gets the one nearest: its encoder would write
        // another than the graph makes the frames at, each picture further from its sound.
        const auto carried = DNCarriedFrameRates(profile.argvAssembler());
        common->videoFrameRate()->setCurrentValue(
            carried.empty() ? fmt::format("{:.3f}", fps) : std::string(DNNearestFrameRate(carried, fps)));
        changed = true;
    }
    return changed ? common : nullptr;
}

MemberFolder::MemberFolder(const char* prefix) : path_(platform::makeUniqueTemporaryFolder(prefix)) {}

MemberFolder::~MemberFolder() {
    for (const auto& putBack : putBacks_) putBack();
    if (!path_.empty()) FileManager::removeItem(path_);
}

bool ConvertJob::workOutGroup(const std::shared_ptr<DNFileGroupNode>& group) {
    file_ = group;
    profile_ = group->profile();
    if (!profile_) {
        DNLog("The group has no output profile, so it cannot be converted.");
        noteFailure(DNFailureNoProfile);
        return false;
    }
    for (const auto& child : group->children()) {
        auto member = fileToConvert(child);
        if (!member) {
            DNLog("A member of the group cannot be converted, so neither can the group.");
            return false;
        }
        members_.push_back(std::move(member));
    }
    if (members_.empty()) {
        DNLog("The group has no members to convert.");
        noteFailure(DNFailureEmptyGroup);
        return false;
    }
    // Each member in its passes, then the join in one.
    passCount_ = passCountOf(*profile_);
    partCount_ = static_cast<std::int32_t>(members_.size()) * passCount_ + 1;

    std::vector<JoinedPicture> pictures;
    for (const auto& member : members_) {
        const auto track = member->selectedVideoTrack();
        const auto sound = member->selectedAudioTrack();
        const float seconds = track ? track->duration() : sound ? sound->duration() : 0;
        memberSeconds_.push_back(static_cast<std::int32_t>(std::lround(seconds)));
        if (!track) continue;
        // A member whose frames do not come at one rate at the standard rate nearest its mean:
        // the shortest gap between two of its frames is no rate it has, nor is its mean one that
        // the steady members have.
        pictures.push_back({static_cast<float>(track->width()), static_cast<float>(track->height()),
                            track->aspectRatio(), track->joinedFps()});
    }
    // The members share one copy: the common format must not replace the user's own choice.
    memberProfile_ = commonMemberProfile(*profile_, pictures);
    if (!memberProfile_) memberProfile_ = profile_->copy();
    // The members' pictures at the one rate their profile gives them now, the commonest when no
    // member's rate is known; the join copies them.
    if (profile_->videoCodec()) {
        const auto& rate = memberProfile_->videoFrameRate();
        const std::optional<std::string> text = rate ? rate->currentValue() : std::nullopt;
        joinFrameRate_ = DNFrameRateToRational(text && !DNIsKeepOrigin(text) ? *text : "30");
    }
    // The join copies the members' sound as it is, so they share the channels the group gets:
    // none more than its member with the fewest has.
    if (const auto& channels = memberProfile_->audioChannel())
        channels->setCurrentValue(DNAudioChannelsForSource(*channels, group->audioChannelOfSelectTrack()));
    return true;
}

std::int32_t ConvertJob::convertGroup() {
    const std::shared_ptr<DNFileNode>& group = file_;
    const std::string outputFolder = config_.outputFolderPath();
    MemberFolder memberFolder("kogroup");
    if (memberFolder.path().empty() || !config_.setOutputFolder(memberFolder.path())) {
        DNLog("There is no temporary folder for the members of the group.");
        noteFailure(DNFailureNoTemporaryFolder);
        return -1;
    }

    // A joined picture has sound when any member brings some: the others get silence. The members
    // of a sound-only join are their sound alone, lossless, which the join encodes once.
    const DNOutputPromise promise = DNJoinedOutputPromiseOf(*profile_, members_);
    config_.setJoinFrameRate(joinFrameRate_);
    config_.joinSound = promise.audio && (!joinFrameRate_.empty() || !profile_->videoCodec()) ? 1 : 0;
    for (const auto& member : members_) {
        const auto ownProfile = member->profile();
        const auto ownSetting = member->setting();
        const auto ownInfo = member->nodeInfo();
        memberFolder.putBackAtTheEnd(
            [member, outputName = member->outputName()] { member->setOutputName(outputName); });

        group->setPath(member->path());
        member->setSetting(memberSetting(*member));
        member->setNodeInfo(group->nodeInfo() ? group->nodeInfo()->copy() : std::make_shared<DNNodeInfo>());
        member->setProfile(memberProfile_);

        std::int32_t result = convertFile(member);

        member->setProfile(ownProfile);
        member->setSetting(ownSetting);
        member->setNodeInfo(ownInfo);
        if (result != 0) {
            std::fprintf(stderr, "Convert Group child failed, so exit merge...\n");
            DNLog("Convert Group child %s failed (%d), so exit merge...", member->path().c_str(), result);
            return -1;
        }
        if (stopRequested()) {
            DNLog("The conversion of the group was stopped before the join.");
            return -1;
        }
    }
    config_.setOutputFolder(outputFolder);
    return _VideoZadodeded(group, titleIndex_, &promise);
}

}  // namespace convert_manager
