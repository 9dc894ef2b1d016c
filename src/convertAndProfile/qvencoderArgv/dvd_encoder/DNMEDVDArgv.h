// The frame of the disc builders: every generic builder of the disc table turns one title of a
// DVD node, the node's profile and the title's edits into the vector of the disc engine, a run of
// fixed argument blocks in the builder's own order with the builder's own option texts between
// them. This header holds those blocks (DNMEDVDArgvBuild), the frame that hands a merged node to
// its family's merged-title builder (DNBuildDVDArgv) and the four functions the blocks share.
//
// A build that cannot be made (no such title or stream, a profile without a value the builder
// needs, a text too long for its buffer) logs the reason under the builder's name and gives no
// record: the item fails and the batch goes on. Builders run on the conversion thread, one call at
// a time; their only lasting effect is the output path stored on the title or merged node.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "model/DNDVDNode.h"

class DNDVDGroupTitle;

// The shared functions

// The "-vf" value of the title's edits: deinterlace or postprocess, crop, scale (with expansion
// to the profile's frame when asked), rotation and mirror, then "eq2=1:1:0:1,harddup,fixpts".
// Crops are raised to even numbers without leaving the frame. A picture under 32 pixels on a side
// is logged and gets no crop or scale. Nullopt when the node has no such title or video stream.
std::optional<std::string> DNMEDVDVideoFilterChain(const DNDVDNode& node, std::int32_t titleIndex,
                                                   const DNEncoderConfig& config);

// The picture a title is given under a profile that keeps the source's resolution, at the display
// aspect in force: 720 wide, as high as the aspect makes it, in even numbers (720x406 at 16:9).
DNSize DNMEDVDKeptResolutionSize(DNSize aspect);

// The rotation and mirror piece for quarter turns 0 to 3 ("rotate=1,", "flip,mirror,", ...,
// each ending in a comma); nullopt when there is nothing to turn or mirror, or for any other
// number of turns.
std::optional<std::string> DNMEDVDRotationFilter(int quarterTurns, bool mirror);

// The text between the double quotes of one "-info" field: double quotes become underscores, and
// an empty text (an absent tag) becomes a single blank so that the field is never empty.
std::string DNMEDVDInfoText(std::string_view text);

// The unique full path of a disc output: the folder (empty: the home folder), the name without
// its extension (empty: "Untitled"), the title part ("_T2"; empty for merged outputs and disc
// images), a dot and the suffix. A name's own extension that equals the suffix in another case
// keeps its spelling, and mp4 and m4v keep each other's. Slashes in the name are replaced, so
// the file lands in the folder; an existing file is never chosen ("Movie_T1 (1).mp4").
std::string DNMEDVDOutputPath(const std::string& folder, const std::string& name,
                              const std::string& titlePart, const std::string& suffix);

// The container of the mov-or-ipod adapters: "mov" when the node's profile's suffix is mov in any
// case, else "ipod" (mp4, m4v and the rest; also without a node or profile).
std::string DNMEDVDMovOrIpodContainer(const NXBasicMediaNode* node);

// The profile's aspect as the engine writes it ("16:9", "2" for "2x1"); nullopt when the profile
// keeps the source's.
std::optional<std::string> DNMEDVDAspectText(const DNProfile& profile);

// "-srate" and "-channels" with the profile's texts, each left out when the profile keeps the
// source's or has none.
void DNMEDVDAppendSampleRate(DNArgvWriter& writer, const DNProfile& profile);
void DNMEDVDAppendChannels(DNArgvWriter& writer, const DNProfile& profile);

// The node's class is exactly the merged-titles node (a subclass is not).
bool DNIsExactlyDVDGroupTitle(const NXBasicMediaNode* node);

// The blocks

class DNMEDVDArgvBuild {
public:
    // A build of the title at `titleIndex`, or null (reason logged under the builder's name) when
    // the node is no DVD node or lacks what every block reads: a source, a profile, tags, the
    // title with its setting, and a video stream at the chosen index; an audio choice must name a
    // stream of a title that has any. A subtitle choice outside the list only drops the subtitles.
    static std::unique_ptr<DNMEDVDArgvBuild> begin(const std::shared_ptr<NXBasicMediaNode>& node,
                                                   std::int32_t titleIndex, const DNEncoderConfig& config,
                                                   std::string builderName);

    DNDVDNode& node() { return *node_; }
    DNDVDTitle& title() { return *title_; }
    const DNDVDTitleSetting& setting() const { return *title_->setting(); }
    const DNProfile& profile() const { return *node_->profile(); }
    const DNEncoderConfig& config() const { return config_; }
    std::int32_t titleIndex() const { return titleIndex_; }
    const std::string& builderName() const { return builderName_; }
    DNArgvWriter& writer() { return writer_; }

    void append(std::string_view argument) { writer_.append(argument); }
    void append(std::initializer_list<std::string_view> arguments) { writer_.append(arguments); }
    void fail(std::string reason) { writer_.fail(std::move(reason)); }

    // The audio stream the title's setting chooses; null for no sound (no choice or no streams).
    const DNDVDTAudio* selectedAudioTrack() const;
    // The value of the volume block: "volnorm=1" at 100 %, else "volume=N" with N = volume × 10 /
    // 200 printed as "%.f" (the disc engine reads it so that 50 % lowers and 200 % doubles).
    std::string volumeFilter() const;

    // The current text of a profile option that the builder writes into its own option texts;
    // empty, with the build failed, when the profile has none. `what` names it in the reason.
    std::string requiredValue(const std::shared_ptr<NXProfileInfoBase>& option, std::string_view what);

    // The blocks, each appended only under its condition.

    // "encoder", "dvd://N" ("dvdnav://N" with navigation) for title index + 1, "-dvd-device" and
    // the disc's device for a disc in a drive, else the folder or image path.
    void appendSource();
    // The same without "encoder", for the tools whose vector begins with the address.
    void appendSourceAddress();
    // The disc's device for a disc in a drive, else the folder or image path.
    std::string sourceLocation() const;
    // "-ss" and the trim's first second (0 without a trim); always present.
    void appendStart();
    // "-af" and volumeFilter().
    void appendVolume();
    // "-srate" and "-channels" with the profile's texts; left out when the profile keeps the
    // source's or has none (DNMEDVDAppendSampleRate, DNMEDVDAppendChannels).
    void appendSampleRate();
    void appendChannels();
    // "-aspect" with the profile's aspect as "16:9", unless it keeps the source's.
    void appendAspect();
    // "-vf" and DNMEDVDVideoFilterChain.
    void appendFilter();
    // "-ofps" with the profile's frame rate as a fraction ("30000/1001"), unless it keeps the
    // source's.
    void appendFrameRate();
    // "-info" and name="...":artist="...":genre="..." (display name, else output name; "unknown"
    // for an absent artist or genre), then :comment="..." when the comments have a text.
    void appendTags();
    // "-aid" and the chosen stream's number, remembering its language for forced subtitles; else
    // "-nosound".
    void appendAudioTrack();
    // With subtitles on: a disc stream ("-sid" ...), a subtitle file (20 arguments from "-sub"),
    // or with forced subtitles only the disc stream in the audio's language.
    void appendSubtitles();
    // "-o" and the output path (made with the title part and stored as the title's output name).
    void appendOutput();
    // The same, but "/dev/null" after "-o" on the first pass of a two-pass run; the path is made
    // and stored on both passes.
    void appendPassOutput();
    // "-endpos" and the trimmed length, which becomes the run length; only with a trim.
    void appendEnd();
    // The seconds the trim keeps; 0 without a trim.
    std::int32_t trimmedLength() const;
    // The trim's first second; 0 without a trim.
    std::int32_t trimStart() const;
    // Whether the title is taken with its trim (set, and the title has a length).
    bool trimmed() const;
    // The output path with the title part ("_T2"), or without it for a disc image, made unique and
    // stored as the title's output name.
    std::string makeOutputPath(bool withTitlePart = true);
    // "-mc" and 0 in safe mode.
    void appendSafeMode();

    // Stores the run length and the count and hands over the record; null, with the reason
    // logged, when any block failed. A title of merged titles whose join encodes their sound once
    // (DNEncoderConfig::joinSound) gets "-joinedsound" last: the engine writes its sound as PCM,
    // from its picture's start, beside its output (DNJoinedSoundPath), and its output has none,
    // since coded sound there would bring its encoder's lead-in and last block into the join.
    DNArgvRecordPtr finish();

private:
    DNMEDVDArgvBuild(std::shared_ptr<DNDVDNode> node, std::shared_ptr<DNDVDTitle> title,
                     std::int32_t titleIndex, const DNEncoderConfig& config, std::string builderName);

    std::shared_ptr<DNDVDNode> node_;
    std::shared_ptr<DNDVDTitle> title_;
    std::int32_t titleIndex_;
    DNEncoderConfig config_;
    std::string builderName_;
    DNArgvRecordPtr record_;
    DNArgvWriter writer_;
    std::int32_t runLength_ = 0;
    std::optional<std::string> audioLanguage_;
};

// The frame of a generic disc builder. A node that is exactly a merged-titles node goes to the
// family's merged-title builder (with title index -1) and nothing else is built; a builder that
// has none (`mergedTitleBuilder` null) fails such an item with a logged reason, since it serves
// single titles only. Any other node that begin() accepts gets the builder's blocks and finish().
DNArgvRecordPtr DNBuildDVDArgv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                               const DNEncoderConfig& config, std::string builderName,
                               DNArgvAssembler mergedTitleBuilder,
                               const std::function<void(DNMEDVDArgvBuild&)>& blocks);

// Logs why the builder could not build for the node, in the form every disc builder uses.
void DNLogDVDArgvFailure(const std::string& builderName, const NXBasicMediaNode* node,
                         const std::string& reason);
