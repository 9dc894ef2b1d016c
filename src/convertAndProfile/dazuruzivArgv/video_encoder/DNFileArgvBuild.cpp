#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"

namespace {

std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Digits with at most one decimal point, as the profiles write bitrates.
bool isNumberText(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    return std::count(text.begin(), text.end(), '.') <= 1 && text != ".";
}

std::optional<std::string> currentValue(const std::shared_ptr<NXProfileInfoBase>& option) {
    if (!option) return std::nullopt;
    return option->currentValue();
}

void logFailure(const std::string& builderName, const std::string& path, const std::string& reason) {
    DNLog("%s: cannot convert %s: %s", builderName.c_str(), path.c_str(), reason.c_str());
}

}  // namespace

void DNArgvWriter::append(std::string_view argument) {
    if (!ok()) return;
    if (DNAppendArgvArgument(record_, argument)) return;
    if (record_.argc + 1 >= MaxArguNumber) {
        fail(fmt::format("more than {} arguments", MaxArguNumber - 1));
    } else {
        fail(fmt::format("an argument of {} bytes, longer than the engine takes: {:.80}...", argument.size(),
                         argument));
    }
}

void DNArgvWriter::append(std::initializer_list<std::string_view> arguments) {
    for (std::string_view argument : arguments) append(argument);
}

void DNArgvWriter::fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
}

void DNAppendMetadata(DNArgvWriter& writer, const DNNodeInfo& tags) {
    // The tags hold empty texts for absent values.
    if (!tags.displayName().empty()) writer.append({"-metadata", "title=" + tags.displayName()});
    if (!tags.artist().empty()) writer.append({"-metadata", "artist=" + tags.artist()});
    if (!tags.genre().empty()) writer.append({"-metadata", "genre=" + tags.genre()});
}

std::unique_ptr<DNFileArgvBuild> DNFileArgvBuild::begin(const std::shared_ptr<NXBasicMediaNode>& node,
                                                        const DNEncoderConfig& config,
                                                        std::string builderName) {
    auto file = std::dynamic_pointer_cast<DNFileNode>(node);
    const std::string path = file ? file->path() : std::string("(no media file)");
    std::string reason;
    if (!file) {
        reason = "the item is not a media file";
    } else if (!file->setting()) {
        reason = "the item has no edit setting";
    } else if (!file->profile()) {
        reason = "the item has no output profile";
    } else if (!file->selectedVideoTrack()) {
        reason = fmt::format("it has no video track {}", file->setting()->videoIndex());
    } else if (std::int32_t audio = file->setting()->audioIndex();
               audio >= 0 && !file->audioTracks().empty() && !file->selectedAudioTrack()) {
        reason = fmt::format("it has no audio track {}", audio);
    } else if (std::int32_t subtitle = file->setting()->subtitleIndex();
               subtitle >= 0 && static_cast<std::size_t>(subtitle) >= file->subtitleTracks().size()) {
        reason = fmt::format("it has no subtitle track {}", subtitle);
    }
    if (!reason.empty()) {
        logFailure(builderName, path, reason);
        return nullptr;
    }
    return std::unique_ptr<DNFileArgvBuild>(
        new DNFileArgvBuild(std::move(file), config, std::move(builderName)));
}

DNFileArgvBuild::DNFileArgvBuild(std::shared_ptr<DNFileNode> node, const DNEncoderConfig& config,
                                 std::string builderName)
    : node_(std::move(node)),
      config_(config),
      builderName_(std::move(builderName)),
      record_(DNCreateArgvRecord()),
      writer_(*record_),
      video_(node_->selectedVideoTrack()),
      duration_(video_->duration()),
      runLength_(static_cast<std::int32_t>(duration_)) {
    const DNNodeSetting& chosen = setting();
    mapsStreams_ = chosen.videoIndex() > 0 || chosen.audioIndex() > 0 || chosen.subtitleIndex() > 0 ||
                   !node_->sameStreams();
}

void DNFileArgvBuild::appendHead() {
    append({"encoder", "-d", "-y"});
}

void DNFileArgvBuild::appendTrim() {
    if (!setting().trimEnable() || !(duration_ > 0)) return;
    const float start = setting().trimStartPercent() * duration_;
    const float length = (setting().trimEndPercent() - setting().trimStartPercent()) * duration_;
    runLength_ = static_cast<std::int32_t>(length);
    append({"-ss", std::to_string(static_cast<std::int32_t>(start)), "-t", std::to_string(runLength_)});
}

void DNFileArgvBuild::appendTrimBeforeInput() {
    if (setting().subtitleIndex() < 0) appendTrim();
}

void DNFileArgvBuild::appendInput() {
    append({"-i", node_->path()});
}

void DNFileArgvBuild::appendThreads() {
    if (config_.cpuCores != DNCPUCoreCount()) append({"-threads", std::to_string(config_.cpuCores)});
}

void DNFileArgvBuild::appendTrimAfterInput() {
    if (setting().subtitleIndex() >= 0) appendTrim();
}

void DNFileArgvBuild::appendFrameRate() {
    auto rate = currentValue(profile().videoFrameRate());
    if (!rate) return;  // the profile leaves the rate to the source
    if (DNIsKeepOrigin(rate)) {
        const float fps = video_->fps();
        if (fps < 0 || fps > 150.0f) append({"-r", DNFrameRateToRational("23.97")});
        return;
    }
    append({"-r", DNFrameRateToRational(*rate)});
}

void DNFileArgvBuild::appendBitrate(std::string_view option, const std::shared_ptr<NXProfileInfoBase>& value,
                                    bool required) {
    auto text = currentValue(value);
    if (text && isNumberText(*text)) {
        append({option, *text + "k"});
    } else if (required) {
        fail(fmt::format("the profile gives no bitrate for {}", option));
    } else {
        DNLog("%s: the profile's bitrate \"%s\" is no number; the encoder chooses one", builderName_.c_str(),
              text.value_or("").c_str());
    }
}

void DNFileArgvBuild::appendVideoBitrate() {
    appendBitrate("-b:v", profile().videoQuality(), true);
}

void DNFileArgvBuild::appendAspect() {
    auto aspect = currentValue(profile().videoAspect());
    if (!aspect || DNIsKeepOrigin(aspect)) return;
    if (auto text = DNAspectRatioText(aspect, ":")) append({"-aspect", *text});
}

void DNFileArgvBuild::appendFilterGraph() {
    std::optional<std::string> trailing;
    if (config_.safeMode) trailing = "setpts=N/(FRAME_RATE*TB)";
    filterGraph_ = GenVideoFilterGraph(*node_, config_, trailing, true, record_->temporaryFiles);
    if (filterGraph_) append({"-filter_complex", *filterGraph_});
}

void DNFileArgvBuild::appendAudio(std::string_view encoder) {
    append({"-c:a", encoder});
    appendBitrate("-b:a", profile().audioQuality(), false);
    if (auto rate = currentValue(profile().audioSampleRate())) append({"-ar", *rate});
    if (auto channels = currentValue(profile().audioChannel())) append({"-ac", *channels});
    if (auto volume = GenAudioFilter(*node_)) append({"-filter:a", *volume});
}

void DNFileArgvBuild::appendMetadata() {
    if (node_->nodeInfo()) DNAppendMetadata(writer_, *node_->nodeInfo());
}

void DNFileArgvBuild::appendStreamMap() {
    if (!mapsStreams_ && !filterGraph_) return;
    append({"-map", filterGraph_ ? std::string("[video]") : GenVideoStreamMark(*node_, config_, false)});
    if (!node_->audioTracks().empty() && setting().audioIndex() >= 0) {
        append({"-map", GenAudioStreamMark(*node_, config_, false)});
    } else {
        append("-an");
    }
}

void DNFileArgvBuild::appendPixelFormatFor2vuy() {
    if (lowerCased(video_->codec()) == "2vuy") append({"-pix_fmt", "yuv420p"});
}

void DNFileArgvBuild::appendContainer() {
    std::string format = "mp4";
    if (lowerCased(profile().fileFormat()) == "ipod") {
        format = "ipod";
    } else if (lowerCased(profile().fileNameSuffix()) == "mov") {
        format = "mov";
    }
    append({"-f", format});
}

void DNFileArgvBuild::appendChapters() {
    if (runLength_ != 0 && duration_ != static_cast<float>(runLength_)) append({"-map_chapters", "-1"});
}

DNArgvRecordPtr DNFileArgvBuild::finish() {
    std::string output;
    if (writer_.ok()) {
        output = GenOutputFilePath(config_.outputFolderPath(),
                                   node_->nodeInfo() ? node_->nodeInfo()->outputName() : "",
                                   profile().fileNameSuffix());
        append(output);
    }
    if (!writer_.ok()) {
        logFailure(builderName_, node_->path(), writer_.failure());
        return nullptr;
    }
    node_->setOutputName(output);
    record_->runLength = runLength_;
    return std::move(record_);
}
