// The frame of the video builders of the file table. A builder is a sequence of steps over one
// DNFileArgvBuild: the steps append arguments in the order the engine reads them, and read the
// values every step shares (the selected video track V, its duration D, the run length R, whether
// streams must be mapped, the filter graph G). The families of builders differ in a few steps and
// write those themselves with append().
//
// A step that cannot be taken (an argument beyond the record's limits, a profile without a value
// the builder needs) records why; finish() then logs the reason and gives no record, so the item
// fails and the rest of the batch goes on. Used on the conversion thread, one build at a time.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNPictureGeometry.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNFileNode.h"

// Appends arguments to a record, keeping the first reason why one did not fit.
class DNArgvWriter {
public:
    explicit DNArgvWriter(DNArgvRecord& record) : record_(record) {}

    void append(std::string_view argument);
    void append(std::initializer_list<std::string_view> arguments);
    // Keeps the first reason only.
    void fail(std::string reason);
    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    DNArgvRecord& record() { return record_; }

private:
    DNArgvRecord& record_;
    std::string failure_;
};

// "-metadata" "title=..." then artist, genre and comment, each only when the tag has a text.
void DNAppendMetadata(DNArgvWriter& writer, const DNNodeInfo& tags);

// The profile's audio options, for builders that write them without a build (a group's join):
// "-b:a" with the bitrate in kbit/s, left to the encoder (logged under the builder's name) when the
// profile gives no number; "-ar" and "-ac" unless the profile has none or keeps the source's.
void DNAppendAudioBitrate(DNArgvWriter& writer, const DNProfile& profile, const std::string& builderName);
// "-b:v" with the profile's video bitrate in kbit/s; a profile without one fails the writer.
void DNAppendVideoBitrate(DNArgvWriter& writer, const DNProfile& profile, const std::string& builderName);
void DNAppendAudioSampleRate(DNArgvWriter& writer, const DNProfile& profile);
// The channels are the profile's within those of the source's chosen sound (`sourceChannels`, a
// node's audioChannelOfSelectTrack): an output is not given channels its source lacks.
void DNAppendAudioChannels(DNArgvWriter& writer, const DNProfile& profile, std::int32_t sourceChannels);
// The engine's source of silence lasting `seconds` (a number text), at the profile's sample rate
// and with its channels, else 44.1 kHz stereo.
std::string DNSilenceSource(const DNProfile& profile, std::string_view seconds);

// Whether "-threads" follows the input: never, only when the configured cores differ from the
// machine's, or always.
enum class DNThreadsOption { None, WhenNotAllCores, Always };

class DNFileArgvBuild {
public:
    // A build of the node, or null (reason logged) when the node is no file node or lacks what
    // every builder reads: an edit setting, a profile, and a video track at the chosen index; an
    // audio or subtitle choice must name a track the node has. The sound encoder is the builder's
    // (see DNBuildVideoArgv).
    static std::unique_ptr<DNFileArgvBuild> begin(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  const DNEncoderConfig& config, std::string builderName,
                                                  std::string soundEncoder = {});

    DNFileNode& node() { return *node_; }
    const DNNodeSetting& setting() const { return *node_->setting(); }
    const DNProfile& profile() const { return *node_->profile(); }
    const DNEncoderConfig& config() const { return config_; }
    const DNTVideo& videoTrack() const { return *video_; }
    float duration() const { return duration_; }
    // The node's trim on the file's clock; none without one.
    std::optional<DNTrimSpan> trimSpan() const;
    std::int32_t runLength() const { return runLength_; }
    // Streams are mapped explicitly when another than the first track of a kind is chosen, when
    // the file has more than one picture or sound track, or when the engine counts the file's
    // streams differently from the inspection.
    bool mapsStreams() const { return mapsStreams_; }
    const std::optional<std::string>& filterGraph() const { return filterGraph_; }
    const std::string& soundEncoder() const { return soundEncoder_; }
    DNArgvWriter& writer() { return writer_; }

    void append(std::string_view argument) { writer_.append(argument); }
    void append(std::initializer_list<std::string_view> arguments) { writer_.append(arguments); }
    void fail(std::string reason) { writer_.fail(std::move(reason)); }

    // The steps, in the order of the frame.

    // "encoder" "-d" "-y".
    void appendHead();
    // The trim, a span of the file's own clock (DNFileNode::lengthSeconds) that every stream keeps, in
    // seconds to the millisecond: "-ss" with its start before the input (fast seeking), or after it when a
    // subtitle is burned in (so the subtitle keeps its timing), the trim starts before the picture does or
    // the file's clock jumps; a trim from the very start writes no "-ss". Its length "-t" always follows the
    // input, so that it ends every stream at the span's end on the output's clock. Sound alone keeps the
    // trim's sound only (writtenSpan), read from its start with no read-ahead. It sets the run length, at
    // least 1, and fails the build when the trim keeps nothing.
    void appendTrimBeforeInput();
    void appendInput();
    // "-threads" only when the configured cores differ from the machine's.
    void appendThreads();
    void appendTrimAfterInput();
    // The trim before the input, the input, "-threads" as asked and the trim after the input. The
    // input keeps the file's own clock: a picture that starts after its sound starts there, its
    // first frame held before it by the graph (appendFilterGraph). A subtitle burned in from the
    // pictures of a source's stream is read from a second input of the same file
    // (DNBurnsPictureSubtitle) on the same clock.
    void appendInputs(DNThreadsOption threads);
    // "-c:v" "mpeg2video" before the input for a source that says "mp2v", so that it is decoded as
    // MPEG-2 whatever the engine would guess.
    void appendMPEG2DecoderForMp2v();
    // The output holds its frames at one rate (AVI counts frames, SWF and RealMedia name one rate
    // for the file). Set before the rate step; otherwise the container keeps each frame's time.
    void useConstantFrameRate() { constantFrameRate_ = true; }
    // The container keeps the sound encoder's lead-in of `samples` as sound (AVI and SWF hold no
    // time before a stream's first sample): the output's sound is heard that long after its start,
    // and a picture that starts after its sound is held to where its sound is heard (appendFilterGraph).
    void keepSoundLeadIn(int samples) { soundLeadInSamples_ = samples; }
    // "-r" from the profile's frame rate; with "keep origin" only for a source rate outside 0..150,
    // which then becomes 23.976. The graph makes the frames at the rate written (an "fps" step).
    // "Keep origin" of a picture whose frames do not come at one rate (DNTVideo::comesAtOneRate)
    // keeps each frame at the source's time of it, or makes the picture at its steady rate
    // (DNTVideo::steadyFps) where the output holds one rate.
    void appendFrameRate();
    // The same, but "keep origin" writes the source's own rate where the engine could misread it:
    // in engine safe mode, for a RealMedia source, and for a rate outside 0..150 (as 23.976).
    void appendSourceFrameRate();
    // The same for formats that carry only some frame rates (texts such as "24000/1001" or "25"),
    // whose encoders refuse any other: with "keep origin" a source rate among them is left to the
    // engine, a rate below `lowest` or above 150 becomes `fallback`, any other the nearest of them.
    // A picture whose frames do not come at one rate is made at the one nearest its steady rate.
    void appendCarriedFrameRate(std::span<const std::string_view> rates, std::string_view fallback,
                                float lowest);
    // "-b:v" with the profile's bitrate in kbit/s.
    void appendVideoBitrate();
    // The output's frame is the format's own ("720x576" for PAL DVD and DV), whatever the profile's
    // resolution: the graph always pads the picture to it, and its pixels make it show the
    // profile's aspect. Set before the aspect and the graph are appended; without it every frame
    // has square pixels.
    void useFixedFrame(std::string resolution) { fixedFrame_ = std::move(resolution); }
    // "-aspect" with the aspect the output's frame is shown at, unless the profile keeps the
    // source's; a fixed frame always says its aspect.
    void appendAspect();
    // The same whatever the profile says.
    void appendFrameAspect();
    // The rate a format's target ("-target pal-dvd") sets by itself: the graph makes the frames
    // at it, as at a rate the steps above write.
    void useTargetFrameRate(std::string rate) { pictureRate_ = std::move(rate); }
    // "-filter_complex" with the filter graph, which ends in "[video]"; in safe mode, for a picture
    // whose frames come at one rate, with a trailing step that renumbers the frames, then one that
    // makes the frames at the rate written (the join's for a member of a group), then, where the
    // sound starts before the picture, one that holds the picture's first frame from the output's
    // start (DNPictureLeadSeconds); a member of a group then has its last frame held over a sound
    // that runs on past it, and is cut to its length (DNJoinMemberMilliseconds) in whole frames. A
    // chosen subtitle is burned into the picture.
    void appendFilterGraph();
    // The same graph without the subtitle, for containers that carry the subtitle as a stream.
    void appendFilterGraphWithoutSubtitles();
    // After "-c:v" "libx264": the tuning pairs of the baseline profile, with the least level that
    // holds the output's frame at its rate, at least 3.0, and the rate control (CBR
    // pins the rate to "-b:v"; VBR sets the quality by the profile's phase, capped at the profile's
    // maximum with a buffer).
    void appendX264Options();
    // The encoder's rate control by the profile's bitrate model, after its tuning pairs. CBR pins the
    // rate to "-b:v" when holdConstantRate, else leaves it to the bitrate alone; VBR gives the
    // options of the profile's phase (low, middle, high), then, when capVariableRate, the profile's
    // maximum with a buffer so that the encoder enforces it.
    using QualityByPhase = std::array<std::vector<std::string_view>, 3>;
    void appendRateControl(const QualityByPhase& variableRate, bool holdConstantRate, bool capVariableRate);
    // The rate control of appendX264Options(), for builders with their own x264 tuning.
    void appendX264RateControl();
    // After "-c:v" "libx264": the "slow" preset, and in VBR a constant quality.
    void appendX264HDOptions();
    // After "-c:v" and an MPEG-4 Visual encoder ("mpeg4", "libxvid"): its tuning pairs and the rate
    // control (CBR as for x264 except in iPod files, which take the bitrate alone; VBR sets the
    // quantisers by the profile's phase, capped at the profile's maximum with a buffer).
    void appendMPEG4Options();
    // After "-c:v" and an MPEG-1 or MPEG-2 encoder: its tuning pairs and the rate control (CBR
    // pins the rate to "-b:v" in every container; VBR sets the quantisers by the profile's phase,
    // capped at the profile's maximum with a buffer).
    void appendMPEGVideoOptions();
    // "-c:a" with the sound encoder, then "-b:a" (unless the encoder makes PCM), "-ar", "-ac" from
    // the profile and "-filter:a" with the sound filter.
    void appendAudio();
    // The parts of appendAudio, for builders that order or choose them otherwise.
    void appendAudioBitrate();
    void appendAudioSampleRate();
    void appendAudioChannels();
    // "-filter:a" with the step that starts the sound where the output starts, padding it with
    // silence or cutting it there, the builder's own steps (filters
    // joined by ","), then, for a member of a group joined with sound (DNEncoderConfig::joinSound),
    // the steps that make the sound last exactly the member (padded with silence up to its
    // picture's end, or cut), then the volume filter unless the volume is 100 %; nothing when no
    // sound is chosen.
    void appendSoundFilter(std::string_view ownSteps = {});
    // What most builders write after the video encoder: appendFilterGraph(), appendAudio(),
    // appendMetadata(), appendStreamMap() and appendSubtitleStream().
    void appendFilteredStreams();
    void appendMetadata();
    // "-map" of the video (the graph's output, or the chosen stream) and the chosen audio stream
    // (the graph's silence for a member without sound of a group joined with sound), or "-an"
    // without audio; only when streams must be mapped or there is a graph.
    void appendStreamMap();
    // Where every builder decides the subtitle: "-map" with the stream a builder carries the chosen
    // subtitle in, else "-sn". Without "-sn" the engine takes a subtitle stream of the source into
    // a container that holds one, whether or not the user chose a subtitle or disabled it.
    void appendSubtitleStream(const std::optional<std::string>& chosenStream = std::nullopt);
    // The two "-map" of appendStreamMap (or "-an"), whether or not streams must be mapped.
    void appendPictureAndSoundMap();
    // The pixel format the frame writes after the builder's steps: 8-bit 4:2:0, the one every
    // player target decodes, unless the builder's format has one of its own (ProRes, DV).
    void setPixelFormat(std::string pixelFormat) { pixelFormat_ = std::move(pixelFormat); }
    // "-pix_fmt" with it, whatever the source's depth and chroma.
    void appendPixelFormat();
    // "-f" "ipod", "mov" or "mp4" from the profile.
    void appendContainer();
    // "-map_chapters" "-1" after a trim, or when the run length differs from the duration.
    void appendChapters();
    // Appends the output path and stores it on the node, sets the count and the run length and
    // hands over the record; null, with the reason logged, when any step failed. A pass of a
    // two-pass run names the pass and its log first, and the first pass writes no file at all.
    // A member of a group joined with sound whose builder encodes it writes its sound instead
    // as PCM as long as the member (silence for a member without sound) to DNJoinedSoundPath of
    // its output, which then has no sound: coded sound there would start before its picture by
    // the encoder's lead-in, and the join, which copies the picture, would move the picture by it.
    // The output's suffix is the profile's, or `suffix` when one is given.
    DNArgvRecordPtr finish(std::string_view suffix = {});

private:
    DNFileArgvBuild(std::shared_ptr<DNFileNode> node, const DNEncoderConfig& config, std::string builderName,
                    std::string soundEncoder);
    // The span the output holds: the trim's; for sound alone, the trim's sound only, from where it
    // starts when the trim starts before it (the engine counts a length from the sound's first
    // packet).
    std::optional<DNTrimSpan> writtenSpan() const;
    // Where the chosen sound starts on the file's clock; 0 without one.
    std::int64_t soundStartMilliseconds() const;
    // The profile makes a picture.
    bool writesPicture() const;
    void appendTrimStart();
    void appendTrimLength();
    // Whether the trim's start follows the input (appendTrimBeforeInput).
    bool trimsAfterInput() const;
    // How far before the trim's start the input is read from: a transport or program stream's
    // seek lands on any packet, so a picture output reads a transport stream from its keyframe at
    // or before the start (where the keyframe lookup finds it) and at least a few seconds before,
    // and a program stream from its start; elsewhere from frameShownAtMilliseconds. The output then
    // cuts at the trim's start. For picture outputs only: sound alone is read from the trim's start.
    std::int64_t readAheadMilliseconds(std::int64_t start) const;
    // Where a picture output reads a trim from: the frame of a steady picture shown at the trim's
    // start (a millisecond before it) where that starts between two frames, else the trim's start.
    // The engine's cut at the trim's start would drop that frame and start the picture with the
    // next one, most of a frame later at a few frames a second.
    std::int64_t frameShownAtMilliseconds(std::int64_t milliseconds) const;
    // Seconds from where the graph reads the input to the picture's first frame: from the file's
    // or the trim's start, or from the file's where the trim follows the input.
    double pictureLead() const;
    // How long the graph holds the picture's first frame: the lead and the time the sound is heard
    // late in whole frames of the rate the frames come at (the rate step's, else the source's), the
    // nearest; after a rate step, where it put the first frame.
    double heldLead(std::string_view rate) const;
    // Seconds after the output's start that its sound is heard: the lead-in the container keeps,
    // at the output's sample rate, where the build codes the sound itself.
    double soundHeardLate() const;
    // "-r" with the rate, which the graph then makes the frames at.
    void appendPictureRate(std::string rate);
    // "Keep origin" of a picture whose frames do not come at one rate.
    void appendUnevenSourceTiming();
    // The rate of the output's frames: the one the rate step wrote, else the source's (its
    // highest where each frame keeps the source's time of it).
    double outputFrameRate() const;
    // A group member's length (DNJoinMemberMilliseconds) in whole frames at the join's rate, in
    // seconds.
    std::string joinedLengthText() const;
    // Whether a sound track of the node is chosen.
    bool hasChosenSound() const;
    // A member without sound of a group joined with sound: the graph makes silence as long as the
    // member, labelled "[sound]".
    bool makesSilence() const;
    // A member of a group joined with sound, whose join encodes the sound with the builder's
    // encoder from the PCM the member writes beside its output.
    bool writesJoinedSound() const;
    // The sound's start at the output's, the builder's own steps, then the steps that make a
    // joined member's sound last exactly the member, then the volume; joined by ",".
    std::string soundFilterChain(std::string_view ownSteps) const;
    void appendJoinedSoundOutput(const std::string& output);
    void appendFilterGraphOf(bool burnSubtitles);
    // A profile text followed by "k"; nothing (logged) when the text is no number.
    void appendBitrate(std::string_view option, const std::shared_ptr<NXProfileInfoBase>& value,
                       bool required);

    std::shared_ptr<DNFileNode> node_;
    DNEncoderConfig config_;
    std::string builderName_;
    std::string soundEncoder_;
    DNArgvRecordPtr record_;
    DNArgvWriter writer_;
    std::shared_ptr<DNTVideo> video_;
    float duration_ = 0;
    std::int32_t runLength_ = 0;
    bool trimmed_ = false;
    // How far the trim's start lies after where the input is read from (readAheadMilliseconds).
    std::int64_t lateStartMilliseconds_ = 0;
    bool mapsStreams_ = false;
    std::optional<std::string> filterGraph_;
    bool graphMakesPicture_ = false;  // the graph ends in "[video]"
    std::string pixelFormat_ = "yuv420p";
    std::optional<std::string> fixedFrame_;
    std::string pictureRate_;  // an engine rate text; empty: the source's own
    bool constantFrameRate_ = false;
    int soundLeadInSamples_ = 0;      // of the sound encoder, kept by the container as sound
    bool keepsSourceTiming_ = false;  // each frame at the source's time of it
};

// The MP3 encoder's lead-in: its own delay of 576 samples and its decoder's of 529.
inline constexpr int DNMP3EncoderLeadInSamples = 1105;

// Seconds from where an output of the file starts (the file's start, or the trim's) to its
// picture's first frame, in which the sound plays alone and the output holds the picture's first
// frame (to the nearest frame); 0 when the picture is there from the start.
double DNPictureLeadSeconds(const DNFileNode& file);
// The length of the picture a video build writes from the file, in milliseconds: from the file's
// start, or the trim's, to the picture's end or the trim's end, whichever comes first, with the
// first frame held over the lead (DNPictureLeadSeconds).
std::int64_t DNWrittenPictureMilliseconds(const DNFileNode& file);
// How long a member of a group lasts in the join, in milliseconds: its longest chosen stream from
// the file's start, the picture's first frame held over a lead of sound before it and its last
// frame over a sound that runs on past it. The group joins its members whole, whatever their
// trims. Its members' builds, the join's list and the output check all take this length.
std::int64_t DNJoinMemberMilliseconds(const DNFileNode& member);

// The frames a group member's picture of that length is made into at the join's rate
// ("30000/1001"; DNEncoderConfig::joinFrameRate), at least one; and how long they last (the length
// itself when the rate is no rate).
std::int64_t DNJoinedFrameCount(double seconds, std::string_view rate);
double DNJoinedSeconds(double seconds, std::string_view rate);
// Where a member of a group joined with sound writes its sound beside its output.
std::string DNJoinedSoundPath(const std::string& memberOutput);
// The rate among `rates` ("24000/1001", "25"...) nearest `fps`; empty when there is none.
std::string_view DNNearestFrameRate(std::span<const std::string_view> rates, double fps);

// The frame of a video builder: a node that is exactly a file group is joined instead
// (Video_Concat_With_DAZuruziv); for any other node that begin() accepts come appendHead(), the
// builder's steps, appendPixelFormat(), appendChapters() and finish().
//
// The sound encoder is the one the builder's format takes (its steps write it with appendAudio()).
// A join that copied its members' coded sound would keep each member's encoder lead-in and the
// padding of its last block, so that the sound falls further behind the picture at every join;
// the members of a group joined with sound therefore also write their sound as PCM, and the join
// encodes it once with this encoder. Empty for a format whose sound is PCM, which the join copies.
DNArgvRecordPtr DNBuildVideoArgv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                 const DNEncoderConfig& config, std::string builderName,
                                 std::string soundEncoder,
                                 const std::function<void(DNFileArgvBuild&)>& steps);
