/*
 * Checks the container and codec predicates against hand-made facts instead of a parsed media
 * file. Node answers three questions, whether it is exactly a file, its container format and its
 * video codecs, and the predicates read those answers through a DNMediaFormatFacts pointer. The
 * first test runs a table of predicate, node and expected answer, the second gives one track list
 * to a file and to a non-file node, and the last passes null.
 */
#include "Utilities/DNMediaFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Its answers are fixed at construction, so a test can pair any node kind with any format and
// track list.
class Node : public DNMediaFormatFacts {
public:
    Node(bool exactlyFile, std::string format, std::vector<VideoCodec> codecs = {})
        : exactlyFile_(exactlyFile), format_(std::move(format)), codecs_(std::move(codecs)) {}
    bool isExactlyFileNode() const override { return exactlyFile_; }
    std::string containerFormat() const override { return format_; }
    std::vector<VideoCodec> videoCodecs() const override { return codecs_; }

private:
    bool exactlyFile_;
    std::string format_;
    std::vector<VideoCodec> codecs_;
};

Node file(std::string format) {
    return Node(true, std::move(format));
}
Node group(std::string format) {
    return Node(false, std::move(format));
}  // a file group, a DVD title
// Used by a transport stream row and a map-by-id row, which expect opposite answers for it.
const Node dvd(false, "");

TEST(DNMediaFormat, ContainerTestsNeedExactlyAFileNode) {
    using Test = bool (*)(const DNMediaFormatFacts*);
    struct Case {
        const char* test;
        Test function;
        Node node;
        bool expected;
    };
    // Formats are compared whole and without regard to case: "mpeg-ts" passes, while "RealMedia2"
    // and "AVI2" fail, so a prefix match would break these rows. DNCanMapStreamsById works by
    // exclusion: it says no just for an exact file in Matroska, WebM or MPEG-PS, so a group
    // holding Matroska still gets yes.
    const Case cases[] = {
        {"transport stream", DNIsTransportStreamFile, file("mpeg-ts"), true},
        {"transport stream", DNIsTransportStreamFile, file("MPEG-TS"), true},
        {"transport stream", DNIsTransportStreamFile, file("BDAV"), true},
        {"transport stream", DNIsTransportStreamFile, file("MPEG-PS"), false},
        {"transport stream", DNIsTransportStreamFile, group("MPEG-TS"), false},
        {"transport stream", DNIsTransportStreamFile, dvd, false},
        {"matroska", DNIsMatroskaFile, file("Matroska"), true},
        {"matroska", DNIsMatroskaFile, group("Matroska"), false},
        {"webm", DNIsWebMFile, file("WebM"), true},
        {"webm", DNIsWebMFile, file("Matroska"), false},
        {"program stream", DNIsProgramStreamFile, file("MPEG-PS"), true},
        {"realmedia", DNIsRealMediaFile, file("RealMedia"), true},
        {"realmedia", DNIsRealMediaFile, file("RealMedia2"), false},
        {"can map by id", DNCanMapStreamsById, dvd, true},
        {"can map by id", DNCanMapStreamsById, file("MPEG-4"), true},
        {"can map by id", DNCanMapStreamsById, file("Matroska"), false},
        {"can map by id", DNCanMapStreamsById, file("WebM"), false},
        {"can map by id", DNCanMapStreamsById, file("mpeg-ps"), false},
        {"can map by id", DNCanMapStreamsById, file("MPEG-TS"), true},
        {"can map by id", DNCanMapStreamsById, group("Matroska"), true},
        {"avi", DNIsAVIFile, file("avi"), true},
        {"avi", DNIsAVIFile, group("AVI"), true},  // no class test
        {"avi", DNIsAVIFile, file("AVI2"), false},
    };
    for (const Case& c : cases) {
        // One statement serves the whole table, so the message has to identify the row that
        // failed.
        EXPECT_EQ(c.function(&c.node), c.expected) << c.test << " of \"" << c.node.containerFormat()
                                                   << "\", exactly a file: " << c.node.isExactlyFileNode();
    }
}

TEST(DNMediaFormat, CodecTestsWalkEveryVideoTrack) {
    // Each pair is the codec name, then the four-character code. The first track matches no
    // predicate, so a test that looked only at the first track would wrongly answer no.
    std::vector<DNMediaFormatFacts::VideoCodec> tracks = {
        {"AVC", "avc1"}, {"2VUY", "ICOD"}, {"g2m4", "G2M4"}};
    Node fileWithTracks(true, "MPEG-4", tracks);
    Node groupWithTracks(false, "MPEG-4", tracks);
    // "2vuy2" and "icod2" are one character too long and must not match.
    Node plainFile(true, "MPEG-4", {{"AVC", "avc1"}, {"2vuy2", "icod2"}});

    EXPECT_TRUE(DNHas2vuyVideoTrack(&fileWithTracks));
    EXPECT_TRUE(DNHasG2M4VideoTrack(&fileWithTracks));
    EXPECT_TRUE(DNHasIcodVideoTrack(&fileWithTracks));

    EXPECT_FALSE(DNHas2vuyVideoTrack(&groupWithTracks));
    EXPECT_FALSE(DNHasG2M4VideoTrack(&groupWithTracks));
    EXPECT_TRUE(DNHasIcodVideoTrack(&groupWithTracks));  // no class test

    EXPECT_FALSE(DNHas2vuyVideoTrack(&plainFile));
    EXPECT_FALSE(DNHasG2M4VideoTrack(&plainFile));
    EXPECT_FALSE(DNHasIcodVideoTrack(&plainFile));

    // The codec name is tested, not the four-character code, and the other way round.
    Node swapped(true, "MPEG-4", {{"icod", "2vuy"}});
    EXPECT_FALSE(DNHas2vuyVideoTrack(&swapped));
    EXPECT_FALSE(DNHasIcodVideoTrack(&swapped));
}

TEST(DNMediaFormat, NoNodeAnswersNo) {
    for (auto test : {DNIsTransportStreamFile, DNIsMatroskaFile, DNIsWebMFile, DNIsProgramStreamFile,
                      DNIsRealMediaFile, DNIsRawPictureStreamFile, DNIsAVIFile, DNHas2vuyVideoTrack,
                      DNHasIcodVideoTrack, DNHasG2M4VideoTrack}) {
        EXPECT_FALSE(test(nullptr));
    }
    // Null is no file in an excluded container, so the answer is yes, as for the DVD node above.
    EXPECT_TRUE(DNCanMapStreamsById(nullptr));
}

}  // namespace
