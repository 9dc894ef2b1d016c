/*
 * Describes seven sound formats as fixed tables and hands the matching one to the shared audio
 * builders, which assemble the engine's arguments. A format's single-file builder and its group
 * join read the same table, so encoder, options and container agree between a converted file and a
 * joined one. A table is made on first use, in an initialization that C++ runs once even when
 * several threads arrive together, and is only read afterwards. The title index is accepted but
 * not used.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AudioOnly.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAudioArgvBuild.h"

namespace {

// The table is a function-local static, so the returned reference stays valid until the program
// ends; the six functions below work alike. No bitrate is set because FLAC is lossless and its
// rate follows from the sound. This is the one table here that sets keepsDepth.
const DNAudioArgvMember& flac() {
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_FLAC_With_DAZuruziv",
        {.encoder = "flac", .sampleRate = true, .channels = true, .keepsDepth = true}, "flac");
    return m;
}
// The container is given as "mp4" because a ringtone is an ordinary MP4 file under another suffix.
// libfaac is an external library, so the engine must have been built with it.
const DNAudioArgvMember& m4r() {
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_M4R_With_DAZuruziv",
        {.encoder = "libfaac", .bitrate = true, .sampleRate = true, .channels = true}, "mp4");
    return m;
}
// The one table that passes a fourth argument. The others leave it at its default, so changing
// that default would reach them and not MP3.
const DNAudioArgvMember& mp3() {
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_MP3_With_DAZuruziv",
        {.encoder = "libmp3lame", .bitrate = true, .sampleRate = true, .channels = true}, "mp3", true);
    return m;
}
// No container is passed, so the parameter's default applies. The trailing pair asks libvorbis for
// quality 3, on a scale where a higher number means better sound and larger files.
const DNAudioArgvMember& ogg() {
    static const DNAudioArgvMember m =
        DNUniformAudioArgvMember("Video_To_OGG_With_DAZuruziv", {.encoder = "libvorbis",
                                                                 .bitrate = true,
                                                                 .sampleRate = true,
                                                                 .channels = true,
                                                                 .trailing = {"-aq", "3"}});
    return m;
}
// Codec and container are chosen separately: "ac3" names the encoder and "rm" the muxer, so
// changing one leaves the other as it is.
const DNAudioArgvMember& ra() {
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_RA_With_DAZuruziv",
        {.encoder = "ac3", .bitrate = true, .sampleRate = true, .channels = true}, "rm");
    return m;
}
// The one table without an encoder. It sets no bitrate either, since the rate of PCM follows from
// its layout: 44100 Hz in 2 channels of 16 bits gives 1411200 bits a second.
const DNAudioArgvMember& wav() {
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_WAV_With_DAZuruziv", {.sampleRate = true, .channels = true}, "wav");
    return m;
}
// As with OGG, the container argument is left at its default.
const DNAudioArgvMember& wma() {
    static const DNAudioArgvMember m =
        DNUniformAudioArgvMember("Video_To_WMA_With_DAZuruziv",
                                 {.encoder = "wmav2", .bitrate = true, .sampleRate = true, .channels = true});
    return m;
}

}  // namespace

// The record goes back to the caller exactly as the shared builder returns it, here and in the six
// builders below.
DNArgvRecordPtr Video_To_FLAC_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                             DNEncoderConfig config) {
    return DNBuildAudioArgv(flac(), node, config);
}
DNArgvRecordPtr Video_To_M4R_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                            DNEncoderConfig config) {
    return DNBuildAudioArgv(m4r(), node, config);
}
DNArgvRecordPtr Video_To_MP3_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                            DNEncoderConfig config) {
    return DNBuildAudioArgv(mp3(), node, config);
}
DNArgvRecordPtr Video_To_OGG_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                            DNEncoderConfig config) {
    return DNBuildAudioArgv(ogg(), node, config);
}
DNArgvRecordPtr Video_To_RA_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                           DNEncoderConfig config) {
    return DNBuildAudioArgv(ra(), node, config);
}
DNArgvRecordPtr Video_To_WAV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                            DNEncoderConfig config) {
    return DNBuildAudioArgv(wav(), node, config);
}
DNArgvRecordPtr Video_To_WMA_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                            DNEncoderConfig config) {
    return DNBuildAudioArgv(wma(), node, config);
}

// A join must use the table of the builder that converted the members, which is why both call
// flac().
DNArgvRecordPtr DAZuruziv_FLAC_Concat(const std::shared_ptr<NXBasicMediaNode>& group,
                                      DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(flac(), group, config);
}
DNArgvRecordPtr DAZuruziv_M4R_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(m4r(), group, config);
}
DNArgvRecordPtr DAZuruziv_MP3_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(mp3(), group, config);
}
DNArgvRecordPtr DAZuruziv_OGG_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(ogg(), group, config);
}
DNArgvRecordPtr DAZuruziv_RA_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(ra(), group, config);
}
DNArgvRecordPtr DAZuruziv_WAV_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(wav(), group, config);
}
DNArgvRecordPtr DAZuruziv_WMA_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(wma(), group, config);
}
