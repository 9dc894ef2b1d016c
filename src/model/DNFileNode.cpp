/*
 * Turns a media file into a node ready for the list, and answers what the player, profile panel,
 * tag editor and bitrate advice ask of it. fileNodeWithFile starts from the last used video
 * profile and reads the tracks. Only then does it settle the profile, bitrate, tags, default sound
 * and subtitle files, since each of these steps reads what loading stored. The track choice lives
 * as indexes in setting_, and the selected-track methods check them against the track lists at
 * every call. The bitrate advice waits on two flags, so profile and tracks may arrive in either
 * order.
 */
#include "model/DNFileNode.h"

#include <fmt/printf.h>

#include <algorithm>
#include <typeinfo>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLanguageNames.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNGeneralEngineMediaInfo.h"
#include "model/MediaInfo.h"
#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"

namespace {

// The index of the track in the language with the most channels (the earliest of equals); -1
// when no track is in the language.
int audioTrackInLanguage(const DNFileNode::AudioTracks& tracks, const std::string& language) {
    int found = -1;
    std::int32_t channels = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!tracks[i] || !DNIsPreferredLanguage(tracks[i]->language(), language)) continue;
        // The test on found lets a first match win even with 0 channels; the strict comparison
        // keeps the earliest of equals. Matching tracks with 2, 6 and 6 channels give the second
        // one.
        if (found < 0 || tracks[i]->channel() > channels) {
            found = static_cast<int>(i);
            channels = tracks[i]->channel();
        }
    }
    return found;
}

// What a source without sound gets in place of a sound-only profile, which would leave nothing to
// convert: the newest picture profile the user converted with, else the catalogue's recommended one.
std::shared_ptr<DNProfile> pictureProfileForSilentSource() {
    auto& manager = DNProfileManager::profileManager();
    for (const auto& recent : manager.recentVideoProfiles())
        if (!recent->writesSoundOnly()) return recent;
    const std::string folder = platform::FileManager::appendingPathComponent(
        manager.resourcePath(), DNProfileManager::profileFolderOfType(DNProfileTypeVideo));
    // A folder that cannot be listed counts as empty, so the result is null and the node ends up
    // without a profile.
    auto names = platform::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{});
    // Directory listings come in no promised order; sorting makes the same recommended profile win
    // each time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!name.ends_with("_profile.plist")) continue;
        auto profile = std::make_shared<DNProfile>();
        if (profile->loadValueFromFile(platform::FileManager::appendingPathComponent(folder, name)) &&
            profile->isRecommend() && !profile->writesSoundOnly())
            return profile;
    }
    return nullptr;
}

}  // namespace

// Both objects exist from the start; the null checks on them elsewhere matter once setSetting or
// setNodeInfo has been given null.
DNFileNode::DNFileNode()
    : setting_(std::make_shared<DNNodeSetting>()), nodeInfo_(std::make_shared<DNNodeInfo>()) {}

DNFileNode::~DNFileNode() = default;

std::shared_ptr<DNFileNode> DNFileNode::mediaNode() {
    auto node = std::make_shared<DNFileNode>();
    node->setProfile(DNProfileManager::profileManager().lastProfileOfType(DNProfileTypeVideo));
    return node;
}

std::shared_ptr<DNFileNode> DNFileNode::fileNodeWithFile(const std::string& path, bool snapshot) {
    return fileNodeWithFile(path, snapshot, MediaInfoLibrary::shared());
}

std::shared_ptr<DNFileNode> DNFileNode::fileNodeWithFile(const std::string& path, bool snapshot,
                                                         const MediaInfoLibrary& library) {
    auto node = mediaNode();
    node->setPath(path);
    if (!node->loadMediaFile(path, library, &DNGeneralEngineMediaInfo::shared())) return nullptr;
    // Must come before tracksDidLoad: the advice still pending from mediaNode's profile then goes
    // to the replacement. A null replacement clears both the profile and the pending advice.
    if (node->audioTracks().empty() && node->profile() && node->profile()->writesSoundOnly())
        node->setProfile(pictureProfileForSilentSource());
    node->tracksDidLoad();
    if (snapshot) node->fetchThumbnail();
    node->initializeConfigOnDidLoadVideoInfo();
    node->initializeTracksIndexOnDidLoadVideoInfo();
    node->loadExtraSubtitleAtPath(platform::FileManager::deletingLastPathComponent(path));
    return node;
}

void DNFileNode::initializeConfigOnDidLoadVideoInfo() {
    if (!nodeInfo_) return;
    std::string base =
        platform::FileManager::deletingPathExtension(platform::FileManager::lastPathComponent(path_));
    // For "/films/Trip.mov" without an embedded title, both the display name and the output name
    // become "Trip".
    nodeInfo_->setDisplayName(movie_.empty() ? base : movie_);
    nodeInfo_->setOutputName(base);
    nodeInfo_->setGenre("Video");
    nodeInfo_->setArtist(performer_.empty() ? std::string("Vantrel") : performer_);
    nodeInfo_->setComments(comment_);
}

void DNFileNode::initializeTracksIndexOnDidLoadVideoInfo() {
    try {
        std::string wanted = DNSetting::shareSetting()->appSetting()->audioLanguage();
        std::string system;
        auto languages = platform::Locale::preferredLanguages();
        // Keeps the two-letter code alone: "en-US" becomes "en", which the name lookup below
        // takes.
        if (!languages.empty()) system = languages.front().substr(0, 2);

        if (wanted.empty() || audioTracks_.empty()) {
            // With -1 selectedAudioTrack answers null and the player is started with "-nosound".
            // An empty language preference ends here too, even when the file has sound.
            setting_->setAudioIndex(-1);
            return;
        }
        int index = audioTrackInLanguage(audioTracks_, wanted);
        if (index < 0 && !system.empty()) {
            // A code without a known name gives null, which must not reach the std::string
            // parameter.
            if (const char* name = DNLanguageNameForCode(system.c_str()))
                index = audioTrackInLanguage(audioTracks_, name);
        }
        setting_->setAudioIndex(index < 0 ? 0 : index);
    } catch (const platform::Exception&) {
        // The choice is a convenience: the index stays as it was.
    }
}

void DNFileNode::setProfile(const std::shared_ptr<DNProfile>& profile) {
    if (!profile) {
        profile_.reset();
        bitrateAdvicePending_ = false;
        return;
    }
    // Has to be read before profile_ is overwritten. Setting null makes the next profile count as
    // first again, while replacing one profile by another leaves its bitrate untouched.
    const bool first = !profile_;
    profile_ = profile->copy();
    if (first) {
        bitrateAdvicePending_ = true;
        if (tracksLoaded_) applyBitrateRecommendation();
    }
}

void DNFileNode::tracksDidLoad() {
    tracksLoaded_ = true;
    if (bitrateAdvicePending_) applyBitrateRecommendation();
}

void DNFileNode::applyBitrateRecommendation() {
    // Cleared before anything else, so one first profile gets the advice at most once and later
    // changes to its bitrate are kept.
    bitrateAdvicePending_ = false;
    if (!profile_) return;
    std::optional<std::string> resolution;
    if (profile_->videoResolution()) resolution = profile_->videoResolution()->currentValue();
    DNSize size = DNResolutionToSize(resolution, selectedFrameSize());
    float rate = profile_->recommendBitrate(this, size);
    // The quality value is text, and "%.f" rounds to a whole number: 1499.6 is stored as "1500".
    if (profile_->videoQuality()) profile_->videoQuality()->setCurrentValue(fmt::sprintf("%.f", rate));
}

void DNFileNode::setThumbnail(std::shared_ptr<DNImage> image) {
    willChangeValueForKey("thumbnail");
    // The assignment has to stay between the two notifications, so that observers can tell the old
    // value from the new.
    thumbnail_ = std::move(image);
    didChangeValueForKey("thumbnail");
}

std::shared_ptr<DNTVideo> DNFileNode::selectedVideoTrack() const {
    std::int32_t index = setting_ ? setting_->videoIndex() : -1;
    // With two tracks, indexes 0 and 1 pass, while -1 and 2 give null. The entry itself may also
    // be null, so callers test the result in either case.
    if (index < 0 || static_cast<std::size_t>(index) >= videoTracks_.size()) return nullptr;
    return videoTracks_[static_cast<std::size_t>(index)];
}

std::shared_ptr<DNTAudio> DNFileNode::selectedAudioTrack() const {
    std::int32_t index = setting_ ? setting_->audioIndex() : -1;
    if (index < 0 || static_cast<std::size_t>(index) >= audioTracks_.size()) return nullptr;
    return audioTracks_[static_cast<std::size_t>(index)];
}

std::int32_t DNFileNode::convertedSubtitleIndex() const {
    return setting_ && setting_->subtitleEnable() ? setting_->subtitleIndex() : -1;
}

// The picture as it is shown and converted: crops, watermarks and output sizes refer to it.
DNSize DNFileNode::selectedFrameSize() const {
    auto track = selectedVideoTrack();
    return track ? track->displaySize() : DNSize{};
}

// Takes the later of the two ends: a file length of 60 with a picture ending at 58.5 gives 60, and
// an unknown file length, held as 0, gives 58.5.
double DNFileNode::lengthSeconds() const {
    auto track = selectedVideoTrack();
    if (!track) return 0;
    // A picture of unknown length has no end: where it starts is no length.
    return std::max(fileSeconds_, track->duration() > 0 ? track->end() : 0.0);
}

std::vector<std::string> DNFileNode::NXQVPlayerPlaybackParameters() const {
    std::vector<std::string> parameters{path_, "-identify", "-slave"};
    std::int32_t audioIndex = setting_ ? setting_->audioIndex() : -1;
    if (audioIndex < 0) {
        parameters.emplace_back("-nosound");
        return parameters;
    }
    std::int32_t number = audioIndex;
    // The player names a sound by its place among the file's sounds in its own order, as the engine.
    if (auto track = selectedAudioTrack()) {
        // Transport streams are addressed by the track's own identifier, other files by the
        // engine's place. With index 1 and place 2 the player gets "-aid 2"; a negative place, or
        // an index naming no track, leaves the plain index.
        if (DNIsTransportStreamFile(this))
            number = track->aid();
        else if (track->enginePlace() >= 0)
            number = track->enginePlace();
    }
    parameters.emplace_back("-aid");
    parameters.push_back(std::to_string(number));
    return parameters;
}

std::int32_t DNFileNode::audioChannelOfSelectTrack() const {
    auto track = selectedAudioTrack();
    // Without a selected track the answer is 100, not 0, so it is no real channel count.
    return track ? track->channel() : 100;
}

void DNFileNode::setNodeInfoOfSelectTrack(const std::shared_ptr<DNNodeInfo>& info) {
    if (!nodeInfo_ || !info) return;
    // Copies the fields into the node's own object, so holders of that pointer see the edit. The
    // output name is not taken over.
    nodeInfo_->setDisplayName(info->displayName());
    nodeInfo_->setArtist(info->artist());
    nodeInfo_->setGenre(info->genre());
    nodeInfo_->setComments(info->comments());
}

bool DNFileNode::isExactlyFileNode() const {
    // Compares the dynamic type, so an object of a derived class answers false, where a
    // dynamic_cast would accept it.
    return typeid(*this) == typeid(DNFileNode);
}

std::vector<DNMediaFormatFacts::VideoCodec> DNFileNode::videoCodecs() const {
    std::vector<VideoCodec> codecs;
    for (const auto& track : videoTracks_) {
        // Null entries are left out, so positions here need not match the video track indexes.
        if (track) codecs.push_back(VideoCodec{track->codec(), track->codecCC()});
    }
    return codecs;
}

std::optional<DNSize> DNFileNode::adviceSelectedVideoTrackSize() const {
    // An empty answer means no track is selected, which a bare size could not tell from a picture
    // of size 0.
    if (!selectedVideoTrack()) return std::nullopt;
    return selectedFrameSize();
}

std::optional<std::int32_t> DNFileNode::adviceHeldProfileQualityPhase() const {
    if (!profile_) return std::nullopt;
    return profile_->qualityPhase();
}
