/*
 * Describes seven sound formats as constant data and passes each description to one of two shared
 * functions: DNBuildAudioArgv for a single node, DNBuildAudioConcatArgv for joining a group. Since
 * both paths of a format read the same description, a change to it reaches the conversion and the
 * join together. Each description is made on first use and then lives until the program ends.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AudioFormats.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAudioArgvBuild.h"

namespace {

// The local static is initialised once, even when two threads arrive together, so the returned
// reference stays valid and can be shared. The designated fields here and below must follow the
// order in which the struct declares them, or the code does not compile.
const DNAudioArgvMember& aac() {
    // Neither path names the container: the suffix does, so that an ".aac" file holds ADTS and an
    // ".m4a" file MP4, whether it comes from one file or from a group.
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_AAC_With_DAZuruziv",
        {.encoder = "libfaac", .bitrate = true, .sampleRate = true, .channels = true});
    return m;
}
// "ac3" stands twice for different things: first the encoder, then the container, which is named
// here and so does not depend on the file's suffix.
const DNAudioArgvMember& ac3() {
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_AC3_With_DAZuruziv",
        {.encoder = "ac3", .bitrate = true, .sampleRate = true, .channels = true}, "ac3");
    return m;
}
// Written out field by field because the two option sets differ: the first, for converting, sets
// the sample rate, and the second, for joining, is empty. The container is therefore given twice,
// once for each path.
const DNAudioArgvMember& aiff() {
    // The join keeps the members' own rate: they were all converted with this profile.
    static const DNAudioArgvMember m = {
        "Video_To_AIFF_With_DAZuruziv", {.sampleRate = true}, {}, "aiff", "aiff"};
    return m;
}
// ALAC is lossless, so no bit rate is asked for. Of the formats here only this one sets
// keepsDepth. As with AAC, no container is named.
const DNAudioArgvMember& alac() {
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_ALAC_With_DAZuruziv",
        {.encoder = "alac", .sampleRate = true, .channels = true, .keepsDepth = true});
    return m;
}
// Names neither an encoder nor a container; only the sample rate and the channels come from the
// options here.
const DNAudioArgvMember& au() {
    static const DNAudioArgvMember m =
        DNUniformAudioArgvMember("Video_To_AU_With_DAZuruziv", {.sampleRate = true, .channels = true});
    return m;
}
// Names the container but no encoder. CAF can hold many kinds of sound, so the container alone
// does not settle the coding.
const DNAudioArgvMember& caf() {
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_CAF_With_DAZuruziv", {.bitrate = true, .sampleRate = true, .channels = true}, "caf");
    return m;
}
// The option and its value are two entries because each becomes an argument of its own; joined in
// one text they would not be read as an option with a value. No bit rate is asked for.
const DNAudioArgvMember& dts() {
    // The engine's DTS encoder is experimental and must be allowed explicitly.
    static const DNAudioArgvMember m = DNUniformAudioArgvMember(
        "Video_To_DTS_With_DAZuruziv",
        {.encoder = "dts", .sampleRate = true, .channels = true, .trailing = {"-strict", "-2"}}, "dts");
    return m;
}

}  // namespace

// The title index is left unnamed because a sound conversion does not use it; it stays in the
// signature because the registry's table requires that type. The same holds for the other six
// builders below.
DNArgvRecordPtr Video_To_AAC_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                            DNEncoderConfig config) {
    return DNBuildAudioArgv(aac(), node, config);
}
DNArgvRecordPtr Video_To_AC3_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                            DNEncoderConfig config) {
    return DNBuildAudioArgv(ac3(), node, config);
}
DNArgvRecordPtr Video_To_AIFF_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                             DNEncoderConfig config) {
    return DNBuildAudioArgv(aiff(), node, config);
}
DNArgvRecordPtr Video_To_ALAC_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                             DNEncoderConfig config) {
    return DNBuildAudioArgv(alac(), node, config);
}
DNArgvRecordPtr Video_To_AU_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                           DNEncoderConfig config) {
    return DNBuildAudioArgv(au(), node, config);
}
DNArgvRecordPtr Video_To_CAF_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                            DNEncoderConfig config) {
    return DNBuildAudioArgv(caf(), node, config);
}
DNArgvRecordPtr Video_To_DTS_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t,
                                            DNEncoderConfig config) {
    return DNBuildAudioArgv(dts(), node, config);
}

// The join functions take no title index, so they do not have the registry's builder type and
// cannot stand in its table; they are called directly with the group's node.
DNArgvRecordPtr DAZuruziv_AAC_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(aac(), group, config);
}
DNArgvRecordPtr DAZuruziv_AC3_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(ac3(), group, config);
}
// This join reads the empty second option set, so it does not ask for a sample rate as the
// conversion does.
DNArgvRecordPtr DAZuruziv_AIFF_Concat(const std::shared_ptr<NXBasicMediaNode>& group,
                                      DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(aiff(), group, config);
}
DNArgvRecordPtr DAZuruziv_ALAC_Concat(const std::shared_ptr<NXBasicMediaNode>& group,
                                      DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(alac(), group, config);
}
DNArgvRecordPtr DAZuruziv_AU_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(au(), group, config);
}
DNArgvRecordPtr DAZuruziv_CAF_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(caf(), group, config);
}
DNArgvRecordPtr DAZuruziv_DTS_Concat(const std::shared_ptr<NXBasicMediaNode>& group, DNEncoderConfig config) {
    return DNBuildAudioConcatArgv(dts(), group, config);
}
