/*
 * Turns one title of a DVD into the argument vector of the disc engine. DNBuildDVDArgv sends a
 * merged node elsewhere; for other nodes begin() checks the node and the chosen streams, the
 * caller's blocks append through one shared writer, and finish() hands over the record. The blocks
 * follow pointers and indexes without testing them again, because begin() has refused the bad
 * ones. A failing block only marks the writer, so later blocks still run and finish() gives null.
 * appendAudioTrack must precede appendSubtitles, and appendEnd must precede finish(), since each
 * leaves a value for the other.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <typeinfo>

#include "Utilities/DNFileNameWithExtension.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNSubtitleFonts.h"
#include "Utilities/Utilities.h"
#include "model/DNDVDGroupTitle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"

namespace {

using platform::FileManager;

// An absent option and an option without a current value both come out as nullopt, so callers have
// one case to test.
std::optional<std::string> optionValue(const std::shared_ptr<NXProfileInfoBase>& option) {
    if (!option) return std::nullopt;
    return option->currentValue();
}

// Has to cope with the nodes begin() refuses: a null node, a node of another class and a DVD
// without a source all give the same placeholder text.
std::string nodeDescription(const NXBasicMediaNode* node) {
    const auto* dvd = dynamic_cast<const DNDVDNode*>(node);
    if (!dvd || !dvd->sourceInfo()) return "(no DVD source)";
    const NXDVDSourceInfo& source = *dvd->sourceInfo();
    return source.sourceType() == NXDVDSourceTypeDisc ? source.devicePath() : source.path();
}

}  // namespace

void DNLogDVDArgvFailure(const std::string& builderName, const NXBasicMediaNode* node,
                         const std::string& reason) {
    DNLog("%s: cannot convert %s: %s", builderName.c_str(), nodeDescription(node).c_str(), reason.c_str());
}

bool DNIsExactlyDVDGroupTitle(const NXBasicMediaNode* node) {
    // The null test comes first because typeid on a dereferenced null pointer throws. typeid
    // compares the object's own class, where a dynamic_cast would accept subclasses too.
    return node != nullptr && typeid(*node) == typeid(DNDVDGroupTitle);
}

std::optional<std::string> DNMEDVDAspectText(const DNProfile& profile) {
    std::optional<std::string> aspect = optionValue(profile.videoAspect());
    // The nil test has to stand before empty(), which reads through the optional. The same order
    // is kept for the sample rate, channels and frame rate below.
    if (DNIsKeepOriginOrNil(aspect) || aspect->empty()) return std::nullopt;
    // A text that DNAspectRatioText cannot turn into a ratio is passed on unchanged.
    return DNAspectRatioText(aspect, ":").value_or(*aspect);
}

std::string DNMEDVDMovOrIpodContainer(const NXBasicMediaNode* node) {
    const auto* dvd = dynamic_cast<const DNDVDNode*>(node);
    const bool mov = dvd && dvd->profile() && DNLowercaseASCII(dvd->profile()->fileNameSuffix()) == "mov";
    return mov ? "mov" : "ipod";
}

// appendTags puts the result between double quotes, where a quote inside would end the field
// early: Say "Hi" becomes Say _Hi_.
std::string DNMEDVDInfoText(std::string_view text) {
    if (text.empty()) return " ";
    std::string result(text);
    std::replace(result.begin(), result.end(), '"', '_');
    return result;
}

std::string DNMEDVDOutputPath(const std::string& folder, const std::string& name,
                              const std::string& titlePart, const std::string& suffix) {
    const std::string directory = folder.empty() ? platform::StandardFolders::homeFolder() : folder;
    // The name is made fit for the folder before it is split, so that the extension and the base
    // come from the same text.
    const std::string safeName = DNFileNameInsideFolder(name);
    const std::string nameExtension = FileManager::pathExtension(safeName);
    std::string base = safeName.empty() ? std::string() : FileManager::deletingPathExtension(safeName);
    if (base.empty()) base = "Untitled";

    const std::string ownExtension = DNLowercaseASCII(nameExtension), wanted = DNLowercaseASCII(suffix);
    std::string extension = suffix;
    // For the suffix "mp4", "Film.MP4" keeps "MP4" and "Film.m4v" keeps "m4v", while "Film.avi"
    // loses its extension and gets "mp4".
    if (!nameExtension.empty() && ownExtension == wanted) {
        extension = nameExtension;
    } else if (ownExtension == "mp4" && wanted == "m4v") {
        extension = "mp4";
    } else if (ownExtension == "m4v" && wanted == "mp4") {
        extension = "m4v";
    }
    // The title part goes before the extension: "Film", "_T2" and "mp4" make "Film_T2.mp4". An
    // empty suffix adds no dot.
    std::string fileName = base + titlePart;
    if (!extension.empty()) fileName += "." + extension;
    return DNUniqueFilePath(directory, fileName, 0);
}

std::unique_ptr<DNMEDVDArgvBuild> DNMEDVDArgvBuild::begin(const std::shared_ptr<NXBasicMediaNode>& node,
                                                          std::int32_t titleIndex,
                                                          const DNEncoderConfig& config,
                                                          std::string builderName) {
    auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node);
    std::shared_ptr<DNDVDTitle> title = dvd ? dvd->titleAtIndex(titleIndex) : nullptr;
    std::string reason;
    // The order of these tests matters: each one may use what the earlier ones have proved
    // present, and the first that applies gives the logged reason. Title numbers in the reasons
    // count from 1, so index 1 is reported as title 2.
    if (!dvd) {
        reason = node ? "the item is not a DVD" : "no item was given";
    } else if (!dvd->sourceInfo()) {
        reason = "the DVD has no source to read";
    } else if (!dvd->profile()) {
        reason = "the item has no output profile";
    } else if (!dvd->nodeInfo()) {
        reason = "the item has no output name";
    } else if (!title) {
        reason = fmt::format("the DVD has no title {}", titleIndex + 1);
    } else if (!title->setting()) {
        reason = fmt::format("title {} has no edit setting", titleIndex + 1);
    } else if (std::int32_t video = title->setting()->videoIndex();
               video < 0 || static_cast<std::size_t>(video) >= title->videoTracks().size()) {
        reason = fmt::format("title {} has no video stream {}", titleIndex + 1, video);
    } else if (std::int32_t audio = title->setting()->audioIndex();
               audio >= 0 && !title->audioTracks().empty() &&
               static_cast<std::size_t>(audio) >= title->audioTracks().size()) {
        reason = fmt::format("title {} has no audio stream {}", titleIndex + 1, audio);
    }
    if (!reason.empty()) {
        DNLogDVDArgvFailure(builderName, node.get(), reason);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<DNMEDVDArgvBuild>(
        new DNMEDVDArgvBuild(std::move(dvd), std::move(title), titleIndex, config, std::move(builderName)));
}

// writer_ is bound to the record that record_ owns. Members are initialised in the order of their
// declaration, so record_ must stay declared before writer_.
DNMEDVDArgvBuild::DNMEDVDArgvBuild(std::shared_ptr<DNDVDNode> node, std::shared_ptr<DNDVDTitle> title,
                                   std::int32_t titleIndex, const DNEncoderConfig& config,
                                   std::string builderName)
    : node_(std::move(node)),
      title_(std::move(title)),
      titleIndex_(titleIndex),
      config_(config),
      builderName_(std::move(builderName)),
      record_(DNCreateArgvRecord()),
      writer_(*record_) {}

// The empty text returned on failure lets the caller finish formatting its option; the recorded
// failure then keeps that incomplete option from leaving finish().
std::string DNMEDVDArgvBuild::requiredValue(const std::shared_ptr<NXProfileInfoBase>& option,
                                            std::string_view what) {
    std::optional<std::string> value = optionValue(option);
    if (!value || value->empty()) {
        fail(fmt::format("the profile gives no {}", what));
        return {};
    }
    return *value;
}

bool DNMEDVDArgvBuild::trimmed() const {
    return setting().trimEnable() && title_->length() > 0;
}

std::string DNMEDVDArgvBuild::sourceLocation() const {
    const NXDVDSourceInfo& source = *node_->sourceInfo();
    return source.sourceType() == NXDVDSourceTypeDisc ? source.devicePath() : source.path();
}

void DNMEDVDArgvBuild::appendSource() {
    append("encoder");
    appendSourceAddress();
}

void DNMEDVDArgvBuild::appendSourceAddress() {
    const std::string location = sourceLocation();
    // This only records the failure. The address is still appended, and finish() withholds the
    // record.
    if (location.empty()) fail("the DVD source has no device or path");
    append(fmt::format("{}://{}", config_.useDVDNavigation != 0 ? "dvdnav" : "dvd", titleIndex_ + 1));
    append({"-dvd-device", location});
}

// Reads the same whole-second trim as trimmedLength(), so the "-ss" and "-endpos" values come from
// one calculation.
std::int32_t DNMEDVDArgvBuild::trimStart() const {
    const auto trim = setting().wholeSecondTrim(title_->length());
    return trim ? trim->startSeconds : 0;
}

void DNMEDVDArgvBuild::appendStart() {
    append({"-ss", std::to_string(trimStart())});
}

const DNDVDTAudio* DNMEDVDArgvBuild::selectedAudioTrack() const {
    const std::int32_t audio = setting().audioIndex();
    if (audio < 0 || title_->audioTracks().empty()) return nullptr;
    // The index needs no upper check here because begin() has compared it with the list. The
    // setting and the streams must therefore not change during a build. A null entry in the list
    // counts as no sound.
    return title_->audioTracks()[audio].get();
}

// The number is a twentieth of the percentage: 200 gives "volume=10" and 60 gives "volume=3".
// Exactly 100 is taken out first and asks for normalising instead of "volume=5".
std::string DNMEDVDArgvBuild::volumeFilter() const {
    const std::uint32_t volume = setting().volume();
    // The disc engine reads these numbers as the percentage did: 50 % lowers, 200 % doubles.
    return volume == 100 ? std::string("volnorm=1") : fmt::sprintf("volume=%.f", volume * 10.0 / 200.0);
}

void DNMEDVDArgvBuild::appendVolume() {
    append({"-af", volumeFilter()});
}

void DNMEDVDAppendSampleRate(DNArgvWriter& writer, const DNProfile& profile) {
    std::optional<std::string> rate = optionValue(profile.audioSampleRate());
    if (!DNIsKeepOriginOrNil(rate) && !rate->empty()) writer.append({"-srate", *rate});
}

void DNMEDVDAppendChannels(DNArgvWriter& writer, const DNProfile& profile) {
    std::optional<std::string> channels = optionValue(profile.audioChannel());
    if (!DNIsKeepOriginOrNil(channels) && !channels->empty()) writer.append({"-channels", *channels});
}

void DNMEDVDArgvBuild::appendSampleRate() {
    DNMEDVDAppendSampleRate(writer_, profile());
}

void DNMEDVDArgvBuild::appendChannels() {
    DNMEDVDAppendChannels(writer_, profile());
}

void DNMEDVDArgvBuild::appendAspect() {
    if (std::optional<std::string> aspect = DNMEDVDAspectText(profile())) append({"-aspect", *aspect});
}

// Without a chain no "-vf" is appended at all; the build is marked as failed instead.
void DNMEDVDArgvBuild::appendFilter() {
    std::optional<std::string> chain = DNMEDVDVideoFilterChain(*node_, titleIndex_, config_);
    if (!chain) {
        fail("the title's video stream cannot be read");
        return;
    }
    append({"-vf", *chain});
}

void DNMEDVDArgvBuild::appendFrameRate() {
    std::optional<std::string> rate = optionValue(profile().videoFrameRate());
    if (DNIsKeepOriginOrNil(rate) || rate->empty()) return;
    // The title's own frame rate is given to DNFrameRateText beside the profile's text. When that
    // yields nothing, the profile's text itself goes on to be made a fraction.
    append({"-ofps", DNFrameRateToRational(DNFrameRateText(rate, title_->fps()).value_or(*rate))});
}

void DNMEDVDArgvBuild::appendTags() {
    const DNNodeInfo& tags = *node_->nodeInfo();
    const std::string& name = tags.displayName().empty() ? tags.outputName() : tags.displayName();
    // Only the name can reach DNMEDVDInfoText empty, and then becomes a single blank; an empty
    // artist or genre has been replaced by "unknown" before, and empty comments are left out
    // below.
    std::string info = fmt::format("name=\"{}\":artist=\"{}\":genre=\"{}\"", DNMEDVDInfoText(name),
                                   DNMEDVDInfoText(tags.artist().empty() ? "unknown" : tags.artist()),
                                   DNMEDVDInfoText(tags.genre().empty() ? "unknown" : tags.genre()));
    if (!tags.comments().empty()) info += fmt::format(":comment=\"{}\"", DNMEDVDInfoText(tags.comments()));
    append({"-info", info});
}

void DNMEDVDArgvBuild::appendAudioTrack() {
    const DNDVDTAudio* track = selectedAudioTrack();
    if (!track) {
        append("-nosound");
        return;
    }
    // Stays unset when the title has no sound, which also rules out the search for forced
    // subtitles by language.
    audioLanguage_ = track->audioLang();
    // The engine gets the stream's own number, which need not be its position in the list.
    append({"-aid", std::to_string(track->index())});
}

void DNMEDVDArgvBuild::appendSubtitles() {
    const DNDVDTitleSetting& chosen = setting();
    if (!chosen.subtitleEnable()) return;
    const auto& subtitles = title_->subtitleTracks();
    const std::string position = std::to_string(chosen.position());
    // An index of 0 or more is an explicit choice and ends in one of the returns below. Only a
    // negative index goes on to the search for forced subtitles.
    const std::int32_t index = chosen.subtitleIndex();
    if (index >= 0) {
        // A choice outside the list drops the subtitles and nothing else.
        if (static_cast<std::size_t>(index) >= subtitles.size() || !subtitles[index]) return;
        const DNDVDTSubtitle& track = *subtitles[index];
        // An exact class test is needed because the subtitle file class derives from this one and
        // would pass a dynamic_cast. A track of any other subclass adds nothing.
        if (typeid(track) == typeid(DNDVDTSubtitle)) {
            append({"-sid", std::to_string(index), "-spualign", "0", "-subpos", position});
            return;
        }
        const auto* file = dynamic_cast<const DNDVDTExtSubtitle*>(&track);
        if (!file) return;
        if (file->path().empty()) {
            fail("the subtitle file has no path");
            return;
        }
        append({"-sub",
                file->path(),
                "-subfont-text-scale",
                "3.3",
                "-subpos",
                position,
                "-subwidth",
                "90",
                "-subcp",
                file->codePage(),
                "-font",
                DNSubtitleFontPath(file->language()),
                "-subfont-text-scale",
                "4.0",
                "-subfont-blur",
                "1",
                "-subfont-outline",
                "1.5",
                "-ffactor",
                "3"});
        return;
    }
    if (!chosen.forceSubOnly() || !audioLanguage_) return;
    const std::string language = DNLowercaseASCII(*audioLanguage_);
    // The subtitle's name is compared with the audio language without regard to case, so "English"
    // matches "english". The first match wins, and no match leaves the subtitles out without
    // failing the build.
    for (const auto& track : subtitles) {
        if (track && typeid(*track) == typeid(DNDVDTSubtitle) &&
            DNLowercaseASCII(track->subtitleName()) == language) {
            append({"-sid", std::to_string(track->index()), "-spualign", "0", "-subpos", position,
                    "-forcedsubsonly"});
            return;
        }
    }
}

// The path is stored on the title at once, so it remains there even when another block fails the
// build. Callers that need the path again should keep the returned text, as appendPassOutput does.
std::string DNMEDVDArgvBuild::makeOutputPath(bool withTitlePart) {
    std::string path = DNMEDVDOutputPath(config_.outputFolderPath(), node_->nodeInfo()->outputName(),
                                         withTitlePart ? fmt::format("_T{}", titleIndex_ + 1) : std::string(),
                                         profile().fileNameSuffix());
    title_->setOutputName(path);
    return path;
}

void DNMEDVDArgvBuild::appendOutput() {
    append({"-o", makeOutputPath()});
}

void DNMEDVDArgvBuild::appendPassOutput() {
    const std::string path = makeOutputPath();
    // The first pass only writes the pass log; the second then finds the same free path.
    append({"-o", config_.twoPass != 0 && config_.passIndex == 0 ? std::string("/dev/null") : path});
}

std::int32_t DNMEDVDArgvBuild::trimmedLength() const {
    const auto trim = setting().wholeSecondTrim(title_->length());
    return trim ? trim->lengthSeconds : 0;
}

// Without a trim the run length stays 0, and finish() stores that 0 in the record.
void DNMEDVDArgvBuild::appendEnd() {
    if (!trimmed()) return;
    runLength_ = trimmedLength();
    if (runLength_ <= 0) {
        fail("the trim keeps nothing of the title: its end is not a second after its start");
        return;
    }
    // The value is a length counted from the "-ss" position, not a place in the title: keeping 25
    // seconds from second 10 gives "-ss 10" and "-endpos 25".
    append({"-endpos", std::to_string(runLength_)});
}

void DNMEDVDArgvBuild::appendSafeMode() {
    if (config_.safeMode != 0) append({"-mc", "0"});
}

DNArgvRecordPtr DNMEDVDArgvBuild::finish() {
    // Appended before the check below, so that a failure of this argument is caught as well.
    if (config_.joinSound != 0) append("-joinedsound");
    if (!writer_.ok()) {
        DNLogDVDArgvFailure(builderName_, node_.get(),
                            fmt::format("title {}: {}", titleIndex_ + 1, writer_.failure()));
        return nullptr;
    }
    record_->runLength = runLength_;
    // The move leaves record_ empty while writer_ still refers to the record now owned by the
    // caller, so finish() is called once and nothing may be appended after it.
    return std::move(record_);
}

DNArgvRecordPtr DNBuildDVDArgv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                               const DNEncoderConfig& config, std::string builderName,
                               DNArgvAssembler mergedTitleBuilder,
                               const std::function<void(DNMEDVDArgvBuild&)>& blocks) {
    // This test precedes begin(), which looks for one title by index, whereas a merged node is
    // built as a whole.
    if (DNIsExactlyDVDGroupTitle(node.get())) {
        if (mergedTitleBuilder) return mergedTitleBuilder(node, -1, config);
        DNLogDVDArgvFailure(
            builderName, node.get(),
            "merged titles cannot be joined by this profile, which serves one title at a time");
        return nullptr;
    }
    std::unique_ptr<DNMEDVDArgvBuild> build =
        DNMEDVDArgvBuild::begin(node, titleIndex, config, std::move(builderName));
    // begin() has already logged the reason, so nothing is logged again and the blocks never see a
    // null build.
    if (!build) return nullptr;
    blocks(*build);
    return build->finish();
}
