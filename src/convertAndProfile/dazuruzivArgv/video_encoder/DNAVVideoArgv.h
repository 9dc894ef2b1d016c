// The functions every file builder shares: the output path rule, the stream selectors, the
// volume filter, the video filter graph with its subtitle and watermark steps, the UTF-8 copy of a
// subtitle file, and the builder that joins the outputs of a file group. They run on the
// conversion thread inside a builder call.
//
// Files they make for the engine (subtitle copies, join lists, watermark pictures) get unique
// names in the user's private temporary folder and are added to the caller's list, which the
// builders keep in their record so that the files go when the run's record is freed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Utilities/Utilities.h"
#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNPictureGeometry.h"

class DNFileNode;
class DNTSubtitle;
class NXBasicMediaNode;

using DNTemporaryFileList = std::vector<std::string>;

// DNAVVideoArgv.cpp: output paths, stream selectors, simple filters and filter-graph texts

// The unique full path of the output: the folder (empty: the home folder), the output name
// (empty: "Untitled") and the profile's suffix. A media extension already on the name is
// reconciled with the suffix (Clip.MP4 keeps its spelling, clip.m4v stays m4v for an mp4
// profile); any other dotted part belongs to the name. Slashes in the name are replaced, so
// the output always lands in the folder. An existing file is never chosen: "a (1).mp4" instead.
std::string GenOutputFilePath(const std::string& folder, const std::string& outputName,
                              const std::string& suffix);

// A temporary copy of the subtitle file, with its extension, re-encoded to UTF-8 when the
// engine could not read its code page (UTF-16, Big5, Shift_JIS, or any legacy code page on a
// file that is not SRT); the code page then becomes "UTF-8". Nullopt when the file cannot be read
// or the copy cannot be written.
std::optional<std::string> GenUTF8SubtitleFile(const std::string& path, std::string& codePage,
                                               DNTemporaryFileList& temporaries);

// Selectors of the chosen video, audio and subtitle stream: by the stream's identifier ("0:#3") when it has
// one, every picture and sound track of the file has one of its own (a raw DV file's have none) and the
// engine can select by it (not an Ogg file's serial numbers), else by its place among the engine's streams of
// its kind ("0:a:1"), which the inspection matched to the engine's order where it can; bracketed for
// filter-graph inputs. Empty when the node has no track at the chosen index. A program stream's subpicture is
// selected by its sub-stream number ("0:#33" for "189-33"), in engine safe mode too, since no index names it
// there. The subtitle may be read from another input of the same file (its number, 0 the first).
std::string GenVideoStreamMark(const DNFileNode& node, const DNEncoderConfig& config, bool bracketed);
std::string GenAudioStreamMark(const DNFileNode& node, const DNEncoderConfig& config, bool bracketed);
// The chosen sound's place among the engine's sound streams ("0:a:<place>"); -1 when none is chosen.
std::int32_t GenAudioStreamPlace(const DNFileNode& node);
std::string GenSubtitleStreamMark(const DNFileNode& node, const DNEncoderConfig& config, bool bracketed,
                                  int input = 0);

// The "-c:s" value that carries the subtitle stream into the container (the engine's name of it,
// "matroska" for the builders that keep a subtitle stream): "copy" where the container holds the
// stream as it is, else a text codec of the container's for a text stream of another kind;
// nullopt when the container can hold the stream in no form.
std::optional<std::string> DNSubtitleCodecForContainer(const DNTSubtitle& track, std::string_view container);

// "volume=<factor>[audio]" with the exact factor (50 % gives 0.5); nullopt at volume 100.
std::optional<std::string> GenAudioFilter(const DNFileNode& node);

// The step that draws the subtitle file onto "[VA]"; nullopt when its copy cannot be made.
std::optional<std::string> GenSubtitlesFilter(const std::string& path, const std::string& codePage,
                                              DNTemporaryFileList& temporaries);

// The node's class is exactly the file group (a subclass is not).
bool DNIsExactlyFileGroupNode(const NXBasicMediaNode* node);

// A text as one value inside a filter graph: escaped for the filter's option parser and again
// for the graph parser, so that blanks, quotes, colons, commas, semicolons and brackets in a
// file name reach the filter unchanged.
std::string DNFilterGraphValue(const std::string& text);

// The join-list line for the file, quoted for the engine's list reader; nullopt for a path that
// no list line can carry (a line break in it).
std::optional<std::string> DNConcatListLine(const std::string& path);

// DNAVVideoArgv+FilterGraph.cpp: the video filter graph

// The complete video filter graph of the node's edits, from the selected video stream to
// "[video]": deinterlacing, crop, scale, flip and rotation, padding and the pixels' aspect (after
// any scale), then the chosen subtitle (when burnSubtitles is set) and the watermark, then the
// trailing step. The sizes are those of DNWorkOutPictureGeometry, in the format's own frame
// ("720x576") when it has one: the graph receives the frame already turned upright by the
// decoder. Nullopt when there is nothing to do.
std::optional<std::string> GenVideoFilterGraph(const DNFileNode& node, const DNEncoderConfig& config,
                                               const std::optional<std::string>& trailingStep,
                                               bool burnSubtitles, DNTemporaryFileList& temporaries,
                                               const std::optional<std::string>& fixedFrame = std::nullopt);

// Whether the graph lays the node's chosen subtitle over the picture as the pictures a stream of
// the source holds (a DVD subpicture, a DVB or Blu-ray subtitle). The graph reads that stream
// from a second input of the same file, number DNPictureSubtitleInput, which the build opens
// after the first (DNFileArgvBuild::appendInputs): read with the picture from one input, the
// engine draws each frame with the subtitle as it stood when the frame's packet was read, and in
// a program stream, whose picture packets come up to half a second before their time, a
// subtitle then shows that much late.
bool DNBurnsPictureSubtitle(const DNFileNode& node);
inline constexpr int DNPictureSubtitleInput = 1;

// The sizes and aspects of the picture the node's graph gives; nullopt without a video track or
// edit setting.
std::optional<DNPictureGeometry> GenVideoPictureGeometry(
    const DNFileNode& node, const DNEncoderConfig& config,
    const std::optional<std::string>& fixedFrame = std::nullopt);
// Its frame in pixels (the chosen video track's upright frame when there are no edits); empty
// without a video track or edit setting.
DNSize GenVideoOutputSize(const DNFileNode& node, const DNEncoderConfig& config,
                          const std::optional<std::string>& fixedFrame = std::nullopt);

// DNAVVideoArgv+Concat.cpp: joining a file group

// The join of a file group: a stream copy of the members' outputs, listed in a temporary join
// file, into the group's output. With a sound encoder, when the group is joined with sound
// (DNEncoderConfig::joinSound), the sound is instead the PCM each member wrote beside its output
// (DNJoinedSoundPath), listed in a second join file and encoded once with it at the profile's
// bitrate, each member's sound and picture laid at the same time. Null (reason logged) for a node
// that is not a file group, a member without an output, or a list that cannot be written.
DNArgvRecordPtr Video_Concat_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config,
                                            std::string_view soundEncoder = {});
