/*
 * Builds the arguments of a Matroska file that keeps the chosen subtitle as a separate stream.
 * buildMKV settles the sound encoder first, then its steps classify the subtitle and append the
 * inputs, picture, sound, subtitle codec and stream map in that order. The local SubtitleKind
 * steers the later steps: it drops to None when a subtitle file cannot be copied or a subtitle
 * stream has no Matroska codec, so nothing is mapped for it.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MKV.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "model/DNFileGroupNode.h"

namespace {

enum class MKVFlavour { Standard, HD };

enum class SubtitleKind { None, File, Stream, Other };

// The exact types are compared because an external subtitle is also a DNTSubtitle, so a
// dynamic_cast to that class would take a file for a stream. A null track or a further subclass
// becomes Other, which gets no input, codec or map.
SubtitleKind chosenSubtitle(const DNFileNode& node) {
    const std::int32_t index = node.convertedSubtitleIndex();
    if (index < 0) return SubtitleKind::None;
    const auto& track = node.subtitleTracks().at(static_cast<std::size_t>(index));  // checked by begin()
    if (!track) return SubtitleKind::Other;
    if (typeid(*track) == typeid(DNTExtSubtitle)) return SubtitleKind::File;
    if (typeid(*track) == typeid(DNTSubtitle)) return SubtitleKind::Stream;
    return SubtitleKind::Other;
}

// The chosen stream as Matroska holds it; none (logged) for a kind the converter cannot read,
// which the conversion manager refuses before the build.
std::optional<std::string> matroskaCodecOf(DNFileArgvBuild& build) {
    // Call this only after chosenSubtitle returned Stream: that result is what proves the index is
    // in range and the track is not null.
    const DNTSubtitle& track =
        *build.node().subtitleTracks()[static_cast<std::size_t>(build.node().convertedSubtitleIndex())];
    auto codec = DNSubtitleCodecForContainer(track, "matroska");
    if (!codec)
        DNLog("the subtitle stream %d (%s, %s) cannot be kept in Matroska; converting without it", track.sid(),
              track.codecID().c_str(), track.format().c_str());
    return codec;
}

// The subtitle file as a second input, in a UTF-8 copy where the engine needs one. A file that
// cannot be copied is left out: the conversion goes on without the subtitle.
bool appendSubtitleInput(DNFileArgvBuild& build) {
    // The cast holds only after chosenSubtitle returned File, which also rules out a negative
    // index and a null track.
    const auto& track = static_cast<const DNTExtSubtitle&>(
        *build.node().subtitleTracks()[static_cast<std::size_t>(build.node().convertedSubtitleIndex())]);
    std::string codePage = track.codePage();
    auto copy = GenUTF8SubtitleFile(track.path(), codePage, build.writer().record().temporaryFiles);
    // Returning before "-i" is written leaves the source as the only input, so the caller must
    // then stop treating the subtitle as a File.
    if (!copy) {
        DNLog("the subtitle file %s cannot be read; converting without it", track.path().c_str());
        return false;
    }
    build.append({"-i", *copy});
    return true;
}

// Empty when the profile names none.
std::string soundEncoderOf(const DNProfile& profile, MKVFlavour flavour) {
    // HD ignores the audio encoder the profile names.
    if (flavour == MKVFlavour::HD) return "libfaac";
    const auto& option = profile.audioCodec();
    return option ? option->currentValue().value_or("") : std::string();
}

// HD ignores the profile's video codec. Otherwise the name is compared in lower case, so "libXvid"
// selects Xvid, while any other name, or none at all, ends up as libx264.
void appendVideoEncoder(DNFileArgvBuild& build, MKVFlavour flavour) {
    if (flavour == MKVFlavour::HD) {
        build.append({"-c:v", "libx264"});
        build.appendX264HDOptions();
        return;
    }
    std::string codec;
    if (const auto& option = build.profile().videoCodec()) codec = option->currentValue().value_or("");
    codec = DNLowercaseASCII(std::move(codec));
    if (codec == "libxvid") {
        build.append({"-c:v", "libxvid"});
        build.appendMPEG4Options();
    } else {
        build.append({"-c:v", "libx264"});
        build.appendX264Options();
    }
}

void appendStreamMap(DNFileArgvBuild& build, SubtitleKind subtitle) {
    // One explicit map turns off the engine's own choice of streams, so a mapped subtitle needs
    // picture and sound mapped as well. The test uses the node's index rather than the kind, so
    // the map is also written when the chosen subtitle has been dropped.
    if (build.mapsStreams() || build.node().convertedSubtitleIndex() >= 0 || build.filterGraph())
        build.appendPictureAndSoundMap();
    std::optional<std::string> carried;
    if (subtitle == SubtitleKind::File) {
        // Inputs count from 0: the source is input 0 and the subtitle file input 1, whose first
        // stream is 0.
        carried = "1:0";
    } else if (subtitle == SubtitleKind::Stream) {
        carried = GenSubtitleStreamMark(build.node(), build.config(), false);
    }
    // Called without a subtitle too, with an empty value.
    build.appendSubtitleStream(carried);
}

DNArgvRecordPtr buildMKV(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                         const DNEncoderConfig& config, MKVFlavour flavour, const char* builderName) {
    const auto file = std::dynamic_pointer_cast<DNFileNode>(node);
    // DNBuildVideoArgv wants the encoder before the steps run. A node that is not a DNFileNode, or
    // one without a profile, gives an empty name here.
    std::string encoder = file && file->profile() ? soundEncoderOf(*file->profile(), flavour) : std::string();
    return DNBuildVideoArgv(node, titleIndex, config, builderName, std::move(encoder), [flavour](DNFileArgvBuild& build) {
        SubtitleKind subtitle = chosenSubtitle(build.node());
        // Options ahead of "-i" belong to that input, so this has to precede appendInput.
        build.appendTrimBeforeInput();
        build.appendInput();
        if (subtitle == SubtitleKind::File && !appendSubtitleInput(build)) subtitle = SubtitleKind::None;
        // After every input, so that the trim applies to the output and cuts the subtitle alike.
        build.appendTrimAfterInput();
        if (flavour == MKVFlavour::HD) {
            build.appendFrameRate();
        } else {
            build.appendSourceFrameRate();
        }
        build.appendVideoBitrate();
        build.appendAspect();
        appendVideoEncoder(build, flavour);
        // The subtitle travels as its own stream, so drawing it into the picture as well would
        // show it twice.
        build.appendFilterGraphWithoutSubtitles();
        if (build.soundEncoder().empty()) build.fail("the profile names no audio encoder");
        build.appendAudio();
        // The subtitle file's stream is stored as it is, without being encoded again.
        if (subtitle == SubtitleKind::File) build.append({"-c:s", "copy"});
        if (subtitle == SubtitleKind::Stream) {
            if (auto codec = matroskaCodecOf(build)) {
                build.append({"-c:s", *codec});
            } else {
                subtitle = SubtitleKind::None;
            }
        }
        build.appendMetadata();
        // The map comes after the codec lookup because that step can still drop the subtitle;
        // mapping earlier could include a stream that has no codec chosen.
        appendStreamMap(build, subtitle);
        build.append({"-f", "matroska"});
    });
}

}  // namespace

DNArgvRecordPtr Video_To_MKV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildMKV(node, titleIndex, config, MKVFlavour::Standard, "Video_To_MKV_With_DAZuruziv");
}

DNArgvRecordPtr Video_To_HD_MKV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config) {
    return buildMKV(node, titleIndex, config, MKVFlavour::HD, "Video_To_HD_MKV_With_DAZuruziv");
}
