#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Utilities/DNLogger.h"
#include "Utilities/DNMediaFormat.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNH264Level.h"

namespace {

// An engine rate text ("24000/1001", "25") as a number.
double rateValue(std::string_view text) {
    const std::string rate(text);
    const std::size_t slash = rate.find('/');
    const double numerator = std::atof(rate.substr(0, slash).c_str());
    return slash == std::string::npos ? numerator : numerator / std::atof(rate.substr(slash + 1).c_str());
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

void appendProfileBitrate(DNArgvWriter& writer, std::string_view option,
                          const std::shared_ptr<NXProfileInfoBase>& value, bool required,
                          const std::string& builderName) {
    auto text = currentValue(value);
    if (text && isNumberText(*text)) {
        writer.append({option, *text + "k"});
    } else if (required) {
        writer.fail(fmt::format("the profile gives no bitrate for {}", option));
    } else {
        DNLog("%s: the profile's bitrate \"%s\" is no number; the encoder chooses one", builderName.c_str(),
              text.value_or("").c_str());
    }
}

// Milliseconds as the engine's seconds with three decimals: 1250 gives "1.250".
std::string secondsText(std::int64_t milliseconds) {
    return fmt::format("{}.{:03}", milliseconds / 1000, milliseconds % 1000);
}

// The quality options of the three phases, lowest quality first.
}  // namespace

void DNAppendAudioBitrate(DNArgvWriter& writer, const DNProfile& profile, const std::string& builderName) {
    appendProfileBitrate(writer, "-b:a", profile.audioQuality(), false, builderName);
}

void DNAppendVideoBitrate(DNArgvWriter& writer, const DNProfile& profile, const std::string& builderName) {
    appendProfileBitrate(writer, "-b:v", profile.videoQuality(), true, builderName);
}

void DNAppendAudioSampleRate(DNArgvWriter& writer, const DNProfile& profile) {
    auto rate = currentValue(profile.audioSampleRate());
    if (rate && !DNIsKeepOriginOrNil(rate)) writer.append({"-ar", *rate});
}

void DNAppendAudioChannels(DNArgvWriter& writer, const DNProfile& profile, std::int32_t sourceChannels) {
    if (!profile.audioChannel()) return;
    auto channels = DNAudioChannelsForSource(*profile.audioChannel(), sourceChannels);
    if (channels && !DNIsKeepOriginOrNil(channels)) writer.append({"-ac", *channels});
}

std::string DNSilenceSource(const DNProfile& profile, std::string_view seconds) {
    // At the rate and channels the encoder is given, or the commonest when the profile keeps the
    // source's.
    const std::optional<std::string> rate = currentValue(profile.audioSampleRate());
    const std::optional<std::string> channels = currentValue(profile.audioChannel());
    return fmt::format("anullsrc=r={}:cl={}:d={}", rate && isNumberText(*rate) ? *rate : "44100",
                       channels == "1" ? "mono" : "stereo", seconds);
}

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
    if (!tags.comments().empty()) writer.append({"-metadata", "comment=" + tags.comments()});
}

std::unique_ptr<DNFileArgvBuild> DNFileArgvBuild::begin(const std::shared_ptr<NXBasicMediaNode>& node,
                                                        const DNEncoderConfig& config,
                                                        std::string builderName, std::string soundEncoder) {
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
    } else if (std::int32_t subtitle = file->convertedSubtitleIndex();
               subtitle >= 0 && static_cast<std::size_t>(subtitle) >= file->subtitleTracks().size()) {
        reason = fmt::format("it has no subtitle track {}", subtitle);
    }
    if (!reason.empty()) {
        logFailure(builderName, path, reason);
        return nullptr;
    }
    return std::unique_ptr<DNFileArgvBuild>(
        new DNFileArgvBuild(std::move(file), config, std::move(builderName), std::move(soundEncoder)));
}

DNFileArgvBuild::DNFileArgvBuild(std::shared_ptr<DNFileNode> node, const DNEncoderConfig& config,
                                 std::string builderName, std::string soundEncoder)
    : node_(std::move(node)),
      config_(config),
      builderName_(std::move(builderName)),
      soundEncoder_(std::move(soundEncoder)),
      record_(DNCreateArgvRecord()),
      writer_(*record_),
      video_(node_->selectedVideoTrack()),
      duration_(video_->duration()),
      runLength_(static_cast<std::int32_t>(duration_)) {
    const DNNodeSetting& chosen = setting();
    // Left to itself the engine takes the sound with the most channels and the largest picture,
    // which need not be the ones chosen.
    mapsStreams_ = chosen.videoIndex() > 0 || chosen.audioIndex() > 0 ||
                   node_->convertedSubtitleIndex() > 0 || !node_->sameStreams() ||
                   node_->videoTracks().size() > 1 || node_->audioTracks().size() > 1;
}

void DNFileArgvBuild::appendHead() {
    append({"encoder", "-d", "-y"});
}

std::optional<DNTrimSpan> DNFileArgvBuild::trimSpan() const {
    return setting().trimSpan(node_->lengthSeconds());
}

std::optional<DNTrimSpan> DNFileArgvBuild::writtenSpan() const {
    const std::optional<DNTrimSpan> span = trimSpan();
    if (!span || writesPicture() || !node_->selectedAudioTrack()) return span;
    const std::int64_t soundStart = soundStartMilliseconds();
    if (span->startMilliseconds >= soundStart) return span;
    return DNTrimSpan{soundStart, span->startMilliseconds + span->lengthMilliseconds - soundStart};
}

std::int64_t DNFileArgvBuild::soundStartMilliseconds() const {
    const auto sound = node_->selectedAudioTrack();
    return sound ? std::llround(sound->start() * 1000) : 0;
}

bool DNFileArgvBuild::writesPicture() const {
    return profile().videoCodec() != nullptr;
}

void DNFileArgvBuild::appendTrimStart() {
    const std::optional<DNTrimSpan> span = writtenSpan();
    if (!span) {
        // A trim is kept as fractions of the length: without one (the engine could not read the
        // file to its end in time) they place nothing, and the whole file is converted.
        const DNNodeSetting& chosen = setting();
        if (chosen.trimEnable() && !(node_->lengthSeconds() > 0) &&
            (chosen.trimStartPercent() > 0 || chosen.trimEndPercent() < 1))
            DNLog(
                "%s: the trim of %s is not applied: the length of the source is unknown; it is converted "
                "whole",
                builderName_.c_str(), node_->path().c_str());
        return;
    }
    if (span->lengthMilliseconds <= 0) {
        fail("the trim keeps nothing of the source: its end is not after its start");
        return;
    }
    // Sound alone is read from the trim's start, each of its packets a frame of its own: cut on the
    // output, a transport or program stream's sound would be counted from its own first packet.
    lateStartMilliseconds_ =
        trimsAfterInput() || !writesPicture() ? 0 : readAheadMilliseconds(span->startMilliseconds);
    std::int64_t readFrom = span->startMilliseconds - lateStartMilliseconds_;
    // Read through from its start, a transport or program stream whose clock jumps is timed from
    // the first packet of the streams it keeps: sound alone from the sound's, not the file's start.
    if (!writesPicture() && node_->clockJumps()) readFrom -= soundStartMilliseconds();
    // "-ss 0" is left out: with it the engine loses the sound of some sources (FLV with MP3).
    if (readFrom > 0) append({"-ss", secondsText(readFrom)});
}

std::int64_t DNFileArgvBuild::readAheadMilliseconds(std::int64_t start) const {
    // A transport or program stream is sought by its timestamps to any packet near the time, not
    // to a keyframe: read from there, the picture would start at the next keyframe, seconds late
    // where they are far apart, the first frame held over the gap (or, for HEVC, pictures
    // decoded without their references). A transport stream is read from its keyframe at or
    // before the trim's start where the engine finds it, and from a few seconds before the start
    // at least, which keeps the sound multiplexed ahead of its picture.
    constexpr std::int64_t kStreamSeekMargin = 3000;
    // The converter takes the pictures read before a program stream's first keyframe, whose
    // decoding times run past the keyframe's (an MPEG-2 keyframe of a DVD carries none to show at),
    // for a break in the file's clock, and moves the whole file by the gap: picture and sound would
    // start 3 frames early. Such a picture is read from the file's start.
    if (DNIsProgramStreamFile(node_.get())) return start;
    if (DNIsTransportStreamFile(node_.get())) {
        std::int64_t readFrom = start - std::min(start, kStreamSeekMargin);
        if (const std::optional<double> keyframe =
                DNFindKeyframeBefore(node_->path(), static_cast<double>(start) / 1000.0)) {
            // A little earlier, for the times rounded to the millisecond on the way.
            constexpr std::int64_t kKeyframeMargin = 100;
            const auto keyframeMilliseconds = static_cast<std::int64_t>(std::floor(*keyframe * 1000.0));
            readFrom = std::max<std::int64_t>(0, std::min(readFrom, keyframeMilliseconds - kKeyframeMargin));
        }
        return start - readFrom;
    }
    // Read from the frame that shows at the trim's start, where it starts between two frames.
    return start - frameShownAtMilliseconds(start);
}

std::int64_t DNFileArgvBuild::frameShownAtMilliseconds(std::int64_t milliseconds) const {
    const double at = static_cast<double>(milliseconds) / 1000.0;
    const double rate = video_->fps();
    if (!writesPicture() || !video_->comesAtOneRate() || rate <= 0 || rate > 150.0f || at <= video_->start())
        return milliseconds;
    const double frame = video_->start() + std::floor((at - video_->start()) * rate + 1e-6) / rate;
    // A millisecond before it, for timestamps rounded to the millisecond; none where the trim
    // starts on a frame.
    const auto shown = static_cast<std::int64_t>(std::floor(frame * 1000.0)) - 1;
    return milliseconds - shown > 1 ? std::max<std::int64_t>(0, shown) : milliseconds;
}

void DNFileArgvBuild::appendTrimLength() {
    const std::optional<DNTrimSpan> span = writtenSpan();
    if (!span || span->lengthMilliseconds <= 0) return;
    // The rest of the way to the trim's start, on the output, where the input is read from before
    // it: the graph holds the frame shown there from the trim's start (appendFilterGraphOf).
    if (lateStartMilliseconds_ > 0) append({"-ss", secondsText(lateStartMilliseconds_)});
    // On the output: given to the input, the length would count each stream from its own first
    // packet, so that a stream starting after the trim's start (or a picture decoded from the
    // keyframe before it) would run past the trim's end.
    append({"-t", secondsText(span->lengthMilliseconds)});
    trimmed_ = true;
    runLength_ =
        std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(span->lengthMilliseconds / 1000.0)));
}

bool DNFileArgvBuild::trimsAfterInput() const {
    if (node_->convertedSubtitleIndex() >= 0) return true;
    // The engine cannot seek a stream whose frames carry no times, and would write nothing.
    if (DNIsRawPictureStreamFile(node_.get())) return true;
    // Nor by the file's timestamps a file whose clock jumps: a time of the trim may lie on either
    // side of a jump. Its own timestamps run on through each.
    if (node_->clockJumps()) return true;
    // Seeking the input goes by the picture: where the trim starts before it, every stream would
    // be read from the picture's first frame, and the sound before it lost.
    const std::optional<DNTrimSpan> span = writtenSpan();
    return span && static_cast<double>(span->startMilliseconds) / 1000.0 < video_->start();
}

void DNFileArgvBuild::appendTrimBeforeInput() {
    if (!trimsAfterInput()) appendTrimStart();
}

void DNFileArgvBuild::appendInput() {
    append({"-i", node_->path()});
}

void DNFileArgvBuild::appendThreads() {
    if (config_.cpuCores != DNCPUCoreCount()) append({"-threads", std::to_string(config_.cpuCores)});
}

void DNFileArgvBuild::appendTrimAfterInput() {
    if (trimsAfterInput()) appendTrimStart();
    appendTrimLength();
}

namespace {

// Seconds from where an output of the file starts (the file's start, or the trim's) to the
// picture's first frame.
double leadOf(const DNFileNode& file, const DNTVideo& video) {
    const std::optional<DNTrimSpan> span = file.setting()->trimSpan(file.lengthSeconds());
    const double start = span ? static_cast<double>(span->startMilliseconds) / 1000.0 : 0;
    return std::max(0.0, video.start() - start);
}

}  // namespace

double DNPictureLeadSeconds(const DNFileNode& file) {
    const auto video = file.selectedVideoTrack();
    if (!video || !file.setting()) return 0;
    return leadOf(file, *video);
}

std::int64_t DNWrittenPictureMilliseconds(const DNFileNode& file) {
    const auto video = file.selectedVideoTrack();
    if (!video || !file.setting()) return 0;
    const std::optional<DNTrimSpan> span = file.setting()->trimSpan(file.lengthSeconds());
    const double start = span ? static_cast<double>(span->startMilliseconds) / 1000.0 : 0;
    const double shown = std::max(0.0, video->end() - std::max(start, video->start()));
    const std::int64_t written = std::llround((DNPictureLeadSeconds(file) + shown) * 1000.0);
    return span ? std::min(written, span->lengthMilliseconds) : written;
}

std::int64_t DNJoinMemberMilliseconds(const DNFileNode& member) {
    const auto video = member.selectedVideoTrack();
    if (!video) return 0;
    // From the file's start: the picture's first frame is held over a lead of sound before it;
    // with its sound, to the end of its longest stream, a sound that runs on past the picture too.
    return std::llround((member.selectedAudioTrack() ? member.lengthSeconds() : video->end()) * 1000.0);
}

double DNFileArgvBuild::pictureLead() const {
    // A trim after the input (appendTrimAfterInput) cuts the output only: the graph reads the
    // file from its start.
    return trimsAfterInput() ? video_->start() : leadOf(*node_, *video_);
}

double DNFileArgvBuild::heldLead(std::string_view rate) const {
    const double lead = pictureLead();
    const double framesASecond =
        rate.empty() ? (video_->comesAtOneRate() ? video_->fps() : 0) : rateValue(rate);
    if (lead <= 0 || framesASecond <= 0) return lead;
    // To the frame nearest where the sound the first frame goes with is heard.
    const double frames = (lead + soundHeardLate()) * framesASecond;
    if (!rate.empty()) {
        // The rate step has put the first frame on the frame nearest its time, the later of two as
        // near, and every other one on its own: held to there, no frame moves from its place. (A
        // microsecond's error in the lead is not taken for a frame.)
        return std::floor(frames + 0.5 + 1e-4) / framesASecond;
    }
    // The earlier of two as near: a picture a shade early against its sound is seen as in step,
    // one as late is not.
    return std::ceil(frames - 0.5) / framesASecond;
}

double DNFileArgvBuild::soundHeardLate() const {
    if (soundLeadInSamples_ <= 0 || !hasChosenSound() || writesJoinedSound()) return 0;
    const std::optional<std::string> rate = currentValue(profile().audioSampleRate());
    double samplesASecond = rate && isNumberText(*rate) ? std::atof(rate->c_str()) : 0;
    if (const auto sound = node_->selectedAudioTrack(); samplesASecond <= 0 && sound)
        samplesASecond = sound->samplingRate();
    return samplesASecond > 0 ? soundLeadInSamples_ / samplesASecond : 0;
}

void DNFileArgvBuild::appendInputs(DNThreadsOption threads) {
    appendTrimBeforeInput();
    if (DNBurnsPictureSubtitle(*node_)) {
        // The engine starts an MPEG file's clock at the first packet of the streams it reads from
        // it, unless the input is given an offset: with a microsecond's, the input of the subtitle
        // alone keeps the same clock as the input of the picture and the sound.
        for (int input = 0; input <= DNPictureSubtitleInput; ++input) {
            append({"-itsoffset", "0.000001"});
            appendInput();
        }
    } else {
        appendInput();
    }
    if (threads == DNThreadsOption::WhenNotAllCores) {
        appendThreads();
    } else if (threads == DNThreadsOption::Always) {
        append({"-threads", std::to_string(config_.cpuCores)});
    }
    appendTrimAfterInput();
}

void DNFileArgvBuild::appendMPEG2DecoderForMp2v() {
    if (video_->codec() == "mp2v") append({"-c:v", "mpeg2video"});
}

void DNFileArgvBuild::appendFrameRate() {
    auto rate = currentValue(profile().videoFrameRate());
    if (!rate) return;  // the profile leaves the rate to the source
    if (DNIsKeepOrigin(rate)) {
        const float fps = video_->fps();
        if (fps < 0 || fps > 150.0f) {
            appendPictureRate(DNFrameRateToRational("23.97"));
        } else if (!video_->comesAtOneRate()) {
            appendUnevenSourceTiming();
        }
        return;
    }
    appendPictureRate(DNFrameRateToRational(*rate));
}

void DNFileArgvBuild::appendUnevenSourceTiming() {
    if (constantFrameRate_) {
        appendPictureRate(DNFrameRateToRational(fmt::format("{:.3f}", video_->steadyFps())));
        return;
    }
    // The engine would make such a picture at its guess of the rate, the shortest gap between two
    // frames (120 a second for 30 frames a few milliseconds off their places), repeating frames to
    // fill it and placing each picture after a gap a frame early. The container keeps each frame's
    // time instead, on a clock of milliseconds: on the clock of that guess frames would move by up
    // to half a gap, or onto one another.
    keepsSourceTiming_ = true;
    append({"-fps_mode", "passthrough", "-enc_time_base:v", "1:1000"});
}

void DNFileArgvBuild::appendSourceFrameRate() {
    auto rate = currentValue(profile().videoFrameRate());
    if (!rate) return;
    if (!DNIsKeepOrigin(rate)) {
        appendPictureRate(DNFrameRateToRational(*rate));
        return;
    }
    const float fps = video_->fps();
    if (fps >= 0 && fps <= 150.0f && !video_->comesAtOneRate()) {
        appendUnevenSourceTiming();
        return;
    }
    if (config_.engineSafeMode || fps < 0 || fps > 150.0f || DNIsRealMediaFile(node_.get())) {
        // Rates outside 0..150 name no rate of the table and come out as 23.976.
        const std::string text = fps < 0 || fps > 150.0f ? std::string("23.976") : fmt::format("{:.3f}", fps);
        appendPictureRate(DNFrameRateToRational(text));
    }
}

void DNFileArgvBuild::appendCarriedFrameRate(std::span<const std::string_view> rates,
                                             std::string_view fallback, float lowest) {
    auto rate = currentValue(profile().videoFrameRate());
    if (!rate) return;
    if (!DNIsKeepOrigin(rate)) {
        appendPictureRate(DNFrameRateToRational(*rate));
        return;
    }
    const float fps = video_->steadyFps();
    if (fps < lowest || fps > 150.0f) {
        appendPictureRate(std::string(fallback));
        return;
    }
    const std::string_view nearest = DNNearestFrameRate(rates, fps);
    // The engine would take a picture whose frames do not come at one rate at its guess of it.
    if (std::fabs(rateValue(nearest) - static_cast<double>(fps)) < 0.01 && video_->comesAtOneRate()) return;
    if (!nearest.empty()) appendPictureRate(std::string(nearest));
}

std::string_view DNNearestFrameRate(std::span<const std::string_view> rates, double fps) {
    std::string_view nearest;
    double distance = 0;
    for (std::string_view rate : rates) {
        const double difference = std::fabs(rateValue(rate) - fps);
        if (nearest.empty() || difference < distance) {
            nearest = rate;
            distance = difference;
        }
    }
    return nearest;
}

void DNFileArgvBuild::appendPictureRate(std::string rate) {
    pictureRate_ = std::move(rate);
    // The graph makes the frames at the rate (appendFilterGraphOf); the output names it as well,
    // for the containers that record a stream's rate.
    append({"-r", pictureRate_});
}

void DNFileArgvBuild::appendBitrate(std::string_view option, const std::shared_ptr<NXProfileInfoBase>& value,
                                    bool required) {
    appendProfileBitrate(writer_, option, value, required, builderName_);
}

void DNFileArgvBuild::appendVideoBitrate() {
    DNAppendVideoBitrate(writer_, profile(), builderName_);
}

void DNFileArgvBuild::appendAspect() {
    auto aspect = currentValue(profile().videoAspect());
    if (!fixedFrame_ && (!aspect || DNIsKeepOrigin(aspect))) return;
    appendFrameAspect();
}

void DNFileArgvBuild::appendFrameAspect() {
    // The profile's aspect only where the frame is made to show it: elsewhere it would stretch a
    // picture fitted at its own shape.
    if (auto geometry = GenVideoPictureGeometry(*node_, config_, fixedFrame_))
        append({"-aspect", geometry->displayAspect.text(":")});
}

void DNFileArgvBuild::appendFilterGraphOf(bool burnSubtitles) {
    std::optional<std::string> trailing;
    const auto addTrailing = [&trailing](const std::string& step) {
        trailing = trailing ? *trailing + "," + step : step;
    };
    // Safe mode numbers the frames at the steady rate from the picture's first one, where the
    // source starts it against the sound (half a second after it, on some DVDs). A picture whose
    // frames do not come at one rate keeps their times: numbered at the stream's nominal rate, it
    // would run shorter than its sound, each picture further ahead of it. Numbered before a trim
    // moves the frame shown at its start: numbered after, it would go back to its place and be cut.
    if (config_.safeMode && video_->comesAtOneRate()) addTrailing("setpts=STARTPTS+N/(FRAME_RATE*TB)");
    // A trim read from before its start moves the frame shown there (the last one that began
    // before it, within a frame less a millisecond) to the start, where the output's cut keeps it;
    // earlier frames are cut. To a whole tick: 5.116/TB is a hair under one, and a timestamp is cut
    // to the tick before, which the output's cut drops.
    std::string movedTo;
    if (lateStartMilliseconds_ > 0 && video_->comesAtOneRate() && video_->fps() > 0) {
        movedTo = fmt::format("round({}/TB)", secondsText(lateStartMilliseconds_));
        const double shownFrom =
            static_cast<double>(lateStartMilliseconds_) / 1000.0 - 1.0 / video_->fps() + 0.001;
        addTrailing(
            fmt::format("setpts=PTS+({0}-PTS)*gte(PTS\\,{1:.4f}/TB)*lt(PTS\\,{0})", movedTo, shownFrom));
    }
    // A group's members are made at the join's rate.
    const std::string joinRate = config_.joinFrameRateText();
    // Each picture at the source's time of it: the engine's output rate alone, where it drops
    // frames, shows every picture two frames late against its sound.
    const std::string rate = joinRate.empty() ? pictureRate_ : joinRate;
    // After a move, counted from the trim's start, each frame the one shown at its time: the moved
    // frame first, however soon the next one follows it.
    if (!rate.empty())
        addTrailing(movedTo.empty() ? "fps=" + rate
                                    : fmt::format("setpts=PTS-{0},fps={1}:round=up,settb=AVTB,setpts=PTS+{0}",
                                                  movedTo, rate));
    // A picture that starts after its sound has its first frame held from the output's start, at
    // the output's rate. Earlier steps (a burnt subtitle) see the frames at the file's times; a
    // rate step after the hold would lose the last frame.
    if (const double held = heldLead(rate); held > 0)
        addTrailing(fmt::format("setpts=PTS-STARTPTS,tpad=start_duration={:.6f}:start_mode=clone", held));
    if (!joinRate.empty()) {
        // A member lasts its longest stream: where its sound runs on past the picture, the last
        // frame is held over the rest (a frame more, which the count below cuts).
        const double member = static_cast<double>(DNJoinMemberMilliseconds(*node_)) / 1000.0;
        if (const double rest = member - video_->end(); rest > 0)
            addTrailing(
                fmt::format("tpad=stop_duration={:.6f}:stop_mode=clone", rest + 1.0 / rateValue(joinRate)));
        // As many frames as the join counts on: formats that may hold frames at any time would
        // otherwise keep the source's own timing on the new clock, with frames left out where the
        // source has none.
        addTrailing(fmt::format("trim=end_frame={}", DNJoinedFrameCount(member, joinRate)));
    }
    DNNoteSubtitleNotExtracted(false);
    filterGraph_ =
        GenVideoFilterGraph(*node_, config_, trailing, burnSubtitles, record_->temporaryFiles, fixedFrame_);
    // A subtitle chosen to be seen is not left out without a word.
    if (DNSubtitleNotExtracted()) fail("the chosen subtitle cannot be extracted to be burnt in");
    graphMakesPicture_ = filterGraph_.has_value();
    if (makesSilence()) {
        const std::string silence = DNSilenceSource(profile(), joinedLengthText()) + "[sound]";
        filterGraph_ = filterGraph_ ? *filterGraph_ + ";" + silence : silence;
    }
    if (filterGraph_) append({"-filter_complex", *filterGraph_});
}

std::string DNFileArgvBuild::joinedLengthText() const {
    const double member = static_cast<double>(DNJoinMemberMilliseconds(*node_)) / 1000.0;
    return fmt::format("{:.6f}", DNJoinedSeconds(member, config_.joinFrameRateText()));
}

bool DNFileArgvBuild::hasChosenSound() const {
    return !node_->audioTracks().empty() && setting().audioIndex() >= 0;
}

bool DNFileArgvBuild::makesSilence() const {
    return config_.joinSound != 0 && !hasChosenSound();
}

void DNFileArgvBuild::appendFilterGraph() {
    appendFilterGraphOf(true);
}

void DNFileArgvBuild::appendFilterGraphWithoutSubtitles() {
    appendFilterGraphOf(false);
}

double DNFileArgvBuild::outputFrameRate() const {
    if (!pictureRate_.empty()) return rateValue(pictureRate_);
    const float fps = video_->fps();
    if (fps < 0 || fps > 150.0f) return rateValue(DNFrameRateToRational("23.976"));
    // With the source's timing kept, frames follow one another as fast as the source's do.
    if (keepsSourceTiming_) return std::max(fps, video_->highestFps());
    // A source whose rate the inspection did not learn is taken at the commonest rate.
    return fps > 0 ? static_cast<double>(fps) : 30.0;
}

void DNFileArgvBuild::appendX264Options() {
    // The baseline profile's own level is 3.0; larger or faster pictures need a higher one.
    const DNSize frame = GenVideoOutputSize(*node_, config_, fixedFrame_);
    const std::string level =
        std::to_string(DNLeastH264Level(static_cast<int>(std::ceil(frame.width)),
                                        static_cast<int>(std::ceil(frame.height)), outputFrameRate(), 30));
    // clang-format off
    append({"-flags", "+loop", "-cmp", "chroma", "-deblock", "0:0", "-bt", "256k",
            "-me_method", "full", "-me_range", "16", "-subq", "5",
            "-partitions", "+parti4x4+parti8x8+partp8x8", "-g", "250", "-keyint_min", "25",
            "-trellis", "0", "-sc_threshold", "40", "-i_qfactor", "0.71", "-b_strategy", "1",
            "-qcomp", "0.6", "-qdiff", "4", "-refs", "2", "-direct-pred", "1", "-wpredp", "2",
            "-rc_lookahead", "30", "-profile:v", "baseline", "-level", level, "-bf", "0",
            "-coder", "0"});
    // clang-format on
    appendX264RateControl();
}

void DNFileArgvBuild::appendRateControl(const QualityByPhase& variableRate, bool holdConstantRate,
                                        bool capVariableRate) {
    const auto& option = profile().videoQuality();
    if (!option) return;  // the bitrate step has already failed the build
    if (option->curBitrateModel() != 0) {
        if (!holdConstantRate) return;
        const std::string bitrate = option->currentValue().value_or("") + "k";
        append({"-minrate", bitrate, "-maxrate", bitrate, "-bufsize", "1835k"});
        return;
    }
    const std::int32_t phase = profile().qualityPhase();
    for (std::string_view argument : variableRate[phase == 0 ? 0 : phase == 2 ? 2 : 1]) append(argument);
    if (capVariableRate)
        append({"-maxrate", std::to_string(option->maxVideoBitrate()) + "k", "-bufsize", "1835k"});
}

void DNFileArgvBuild::appendX264RateControl() {
    appendRateControl({{{"-crf", "24", "-qmin", "2", "-qmax", "41"},
                        {"-crf", "22", "-qmin", "2", "-qmax", "30"},
                        {"-crf", "15", "-qmin", "2", "-qmax", "15"}}},
                      true, true);
}

void DNFileArgvBuild::appendX264HDOptions() {
    append({"-preset", "slow"});
    const auto& quality = profile().videoQuality();
    if (quality && quality->curBitrateModel() == 0) append({"-crf", "20", "-qp", "0"});
}

void DNFileArgvBuild::appendMPEG4Options() {
    append({"-mbd", "2", "-flags", "+mv4+aic", "-trellis", "2", "-cmp", "2", "-subcmp", "2", "-bf", "0", "-g",
            "250", "-profile:v", "1", "-level", "3"});
    appendRateControl({{{"-qmin", "2", "-qmax", "41", "-qscale:v", "10"},
                        {"-qmin", "2", "-qmax", "28", "-qscale:v", "3"},
                        {"-qmin", "2", "-qmax", "15", "-qscale:v", "1"}}},
                      DNLowercaseASCII(profile().fileFormat()) != "ipod", true);
}

void DNFileArgvBuild::appendMPEGVideoOptions() {
    append({"-g", "12", "-mbd", "rd", "-trellis", "1", "-flags", "+mv0", "-cmp", "0", "-subcmp", "2"});
    appendRateControl({{{"-qscale:v", "10", "-qmin", "2", "-qmax", "41"},
                        {"-qscale:v", "4", "-qmin", "2", "-qmax", "30"},
                        {"-qscale:v", "2", "-qmin", "2", "-qmax", "15"}}},
                      true, true);
}

void DNFileArgvBuild::appendAudio() {
    if (soundEncoder_.empty()) fail("the builder names no sound encoder");
    // Coded sound would move the member's picture by the encoder's lead-in, which the join copies.
    if (writesJoinedSound()) return;
    append({"-c:a", soundEncoder_});
    // PCM has no bitrate to choose.
    if (!soundEncoder_.starts_with("pcm_")) appendAudioBitrate();
    appendAudioSampleRate();
    appendAudioChannels();
    appendSoundFilter();
}

std::string DNFileArgvBuild::soundFilterChain(std::string_view ownSteps) const {
    // The sound from the output's start on, where the picture starts too (its first frame held
    // where the sound starts first): silence in front where the sound starts later. Containers
    // that keep no time before a stream's first sample (AVI, a join's PCM) would otherwise start
    // it with the picture.
    std::string chain = "aresample=async=1:first_pts=0";
    const auto add = [&chain](std::string_view step) { chain += fmt::format(",{}", step); };
    if (!ownSteps.empty()) add(ownSteps);
    if (config_.joinSound) {
        // Cut where the member ends (DNJoinMemberMilliseconds), after silence up to there: the
        // next member's picture and sound start there.
        add(fmt::format("apad=whole_dur={0},atrim=end={0}", joinedLengthText()));
    }
    if (auto volume = GenAudioFilter(*node_)) add(*volume);
    return chain;
}

void DNFileArgvBuild::appendSoundFilter(std::string_view ownSteps) {
    if (!hasChosenSound() || writesJoinedSound()) return;
    append({"-filter:a", soundFilterChain(ownSteps)});
}

bool DNFileArgvBuild::writesJoinedSound() const {
    return config_.joinSound != 0 && !soundEncoder_.empty();
}

void DNFileArgvBuild::appendJoinedSoundOutput(const std::string& output) {
    append({"-map", makesSilence() ? std::string("[sound]") : GenAudioStreamMark(*node_, config_, false)});
    append({"-c:a", "pcm_s16le"});
    appendAudioSampleRate();
    appendAudioChannels();
    if (hasChosenSound()) append({"-filter:a", soundFilterChain({})});
    append({"-vn", "-sn", "-dn", "-f", "wav", "-rf64", "auto", DNJoinedSoundPath(output)});
}

void DNFileArgvBuild::appendAudioBitrate() {
    appendBitrate("-b:a", profile().audioQuality(), false);
}

void DNFileArgvBuild::appendAudioSampleRate() {
    DNAppendAudioSampleRate(writer_, profile());
}

void DNFileArgvBuild::appendAudioChannels() {
    DNAppendAudioChannels(writer_, profile(), node_->audioChannelOfSelectTrack());
}

void DNFileArgvBuild::appendMetadata() {
    if (node_->nodeInfo()) DNAppendMetadata(writer_, *node_->nodeInfo());
}

void DNFileArgvBuild::appendStreamMap() {
    if (!mapsStreams_ && !filterGraph_) return;
    appendPictureAndSoundMap();
}

void DNFileArgvBuild::appendSubtitleStream(const std::optional<std::string>& chosenStream) {
    if (chosenStream) {
        append({"-map", *chosenStream});
    } else {
        append("-sn");
    }
}

void DNFileArgvBuild::appendPictureAndSoundMap() {
    append(
        {"-map", graphMakesPicture_ ? std::string("[video]") : GenVideoStreamMark(*node_, config_, false)});
    // A joined member's sound goes to its joined sound alone (appendJoinedSoundOutput).
    if (writesJoinedSound()) {
        append("-an");
    } else if (makesSilence()) {
        append({"-map", "[sound]"});
    } else if (hasChosenSound()) {
        append({"-map", GenAudioStreamMark(*node_, config_, false)});
    } else {
        append("-an");
    }
}

void DNFileArgvBuild::appendPixelFormat() {
    append({"-pix_fmt", pixelFormat_});
}

void DNFileArgvBuild::appendContainer() {
    std::string format = "mp4";
    if (DNLowercaseASCII(profile().fileFormat()) == "ipod") {
        format = "ipod";
    } else if (DNLowercaseASCII(profile().fileNameSuffix()) == "mov") {
        format = "mov";
    }
    append({"-f", format});
}

void DNFileArgvBuild::appendFilteredStreams() {
    appendFilterGraph();
    appendAudio();
    appendMetadata();
    appendStreamMap();
    appendSubtitleStream();
}

void DNFileArgvBuild::appendChapters() {
    if (trimmed_ || (runLength_ != 0 && duration_ != static_cast<float>(runLength_))) {
        append({"-map_chapters", "-1"});
    }
}

DNArgvRecordPtr DNFileArgvBuild::finish(std::string_view suffix) {
    std::string output;
    if (writer_.ok()) {
        output = GenOutputFilePath(config_.outputFolderPath(),
                                   node_->nodeInfo() ? node_->nodeInfo()->outputName() : "",
                                   suffix.empty() ? profile().fileNameSuffix() : std::string(suffix));
        if (config_.twoPass) {
            append({"-pass", config_.passIndex == 0 ? "1" : "2", "-passlogfile",
                    std::string_view(config_.passLogPath, strnlen(config_.passLogPath, MaxCharLength))});
        }
        if (writesJoinedSound()) append("-an");
        // The first of two passes only gathers the encoder's statistics.
        if (config_.twoPass && config_.passIndex == 0)
            append({"-f", "null", "/dev/null"});
        else
            append(output);
        // In both passes: the graph's silence must go somewhere.
        if (writesJoinedSound()) appendJoinedSoundOutput(output);
    }
    if (!writer_.ok()) {
        logFailure(builderName_, node_->path(), writer_.failure());
        return nullptr;
    }
    node_->setOutputName(output);
    record_->runLength = runLength_;
    return std::move(record_);
}

std::int64_t DNJoinedFrameCount(double seconds, std::string_view rate) {
    return std::max<std::int64_t>(1, std::llround(seconds * rateValue(rate)));
}

std::string DNJoinedSoundPath(const std::string& memberOutput) {
    return memberOutput + ".wav";
}

double DNJoinedSeconds(double seconds, std::string_view rate) {
    const double value = rateValue(rate);
    return value > 0 ? static_cast<double>(DNJoinedFrameCount(seconds, rate)) / value : seconds;
}

DNArgvRecordPtr DNBuildVideoArgv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                 const DNEncoderConfig& config, std::string builderName,
                                 std::string soundEncoder,
                                 const std::function<void(DNFileArgvBuild&)>& steps) {
    if (DNIsExactlyFileGroupNode(node.get()))
        return Video_Concat_With_DAZuruziv(node, titleIndex, config, soundEncoder);
    auto build = DNFileArgvBuild::begin(node, config, std::move(builderName), std::move(soundEncoder));
    if (!build) return nullptr;
    build->appendHead();
    steps(*build);
    build->appendPixelFormat();
    build->appendChapters();
    return build->finish();
}
