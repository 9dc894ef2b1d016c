/*
 * Builds argument lists that write one title's sound to a bare audio file. The three entry points
 * give buildExtraction a lambda with their codec options; buildExtraction checks for sound, adds
 * the source and start, then runs the lambda. The lambdas end through appendTail, so the output,
 * tags and end come after the codec options and the stream choice.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AudioExtract.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

namespace {

// Only a chosen stream gives "-aid"; without a choice the engine takes the title's default
// stream, so nothing ("-nosound" would leave the file empty) stands in its place.
void appendChosenAudioTrack(DNMEDVDArgvBuild& build) {
    // The setting holds a position in the track list, while "-aid" takes the index() of the track
    // found there, and the two can differ. The negative test must come first, because the cast to
    // size_t would turn -1 into a huge number.
    std::int32_t index = build.setting().audioIndex();
    const DNDVDTitle::AudioTracks& tracks = build.title().audioTracks();
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) return;
    build.append({"-aid", fmt::format("{}", tracks[static_cast<std::size_t>(index)]->index())});
}

// Must run once per list, after the codec options. The AC3 builder still adds its safe mode block
// behind it.
void appendTail(DNMEDVDArgvBuild& build) {
    build.appendOutput();
    build.appendTags();
    build.appendEnd();
}

DNArgvRecordPtr buildExtraction(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                const DNEncoderConfig& config, std::string builderName,
                                const std::function<void(DNMEDVDArgvBuild&)>& codecBlocks) {
    // The lambda captures codecBlocks by reference, so it has to run before DNBuildDVDArgv returns
    // and must not be stored. The null argument stands where other builders pass their merge
    // builder.
    return DNBuildDVDArgv(node, titleIndex, config, std::move(builderName), nullptr,
                          [&](DNMEDVDArgvBuild& build) {
                              // The engine would write an empty file.
                              if (build.title().audioTracks().empty())
                                  build.fail("the title has no sound to extract");
                              build.appendSource();
                              build.appendStart();
                              codecBlocks(build);
                          });
}

}  // namespace

DNArgvRecordPtr DVD_To_MP3_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config) {
    return buildExtraction(
        node, titleIndex, config, "DVD_To_MP3_Default_With_QVEncoder", [](DNMEDVDArgvBuild& build) {
            std::string bitrate = build.requiredValue(build.profile().audioQuality(), "audio bitrate");
            // Computed in double so that the fraction lasts until "%.f" rounds it to a whole
            // number. A volume of 75 gives 75 × 10 / 200 = 3.75 and prints "vol=4"; integer
            // division would have given 3.
            double level = static_cast<double>(build.setting().volume()) * 10 / 200;
            build.appendSampleRate();
            build.append({"-ovc", "frameno", "-oac", "mp3lame"});
            // vbr=0 together with br asks lame for a constant bitrate, and mode=0 for plain
            // stereo.
            build.append({"-lameopts", fmt::sprintf("vbr=0:br=%s:vol=%.f:mode=0", bitrate, level)});
            build.append({"-of", "rawaudio"});
            appendChosenAudioTrack(build);
            appendTail(build);
        });
}

DNArgvRecordPtr DVD_To_AAC_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config) {
    return buildExtraction(
        node, titleIndex, config, "DVD_To_AAC_Default_With_QVEncoder", [](DNMEDVDArgvBuild& build) {
            std::string bitrate = build.requiredValue(build.profile().audioQuality(), "audio bitrate");
            build.appendSampleRate();
            build.append({"-ovc", "frameno", "-oac", "faac"});
            // Without "raw", unlike the MP4 builders: a bare file has no container to hold the
            // decoder setup, so the ADTS headers must stay in the stream for players to read it.
            build.append({"-faacopts", fmt::format("br={}:mpeg=4:object=2", bitrate)});
            build.append({"-of", "rawaudio"});
            appendChosenAudioTrack(build);
            appendTail(build);
        });
}

DNArgvRecordPtr DVD_To_AC3_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config) {
    return buildExtraction(node, titleIndex, config, "DVD_To_AC3_Default_With_QVEncoder",
                           [](DNMEDVDArgvBuild& build) {
                               // A copied stream is never decoded, so resampling or volume would
                               // have nothing to act on, and no audio bitrate is required of the
                               // profile.
                               build.append({"-ovc", "frameno", "-oac", "copy"});
                               appendChosenAudioTrack(build);
                               build.append({"-of", "rawaudio"});
                               appendTail(build);
                               build.appendSafeMode();
                           });
}
