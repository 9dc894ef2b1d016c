// Yes-or-no tests on a media node's container format and video codecs that decide how an engine
// is driven. They hold no state and read the node only through DNMediaFormatFacts, which the media
// model's nodes implement; they run on whichever thread owns the node. A null node answers NO
// (and so DNCanMapStreamsById answers YES).
#pragma once

#include <string>
#include <vector>

// What the format tests read of a media node.
class DNMediaFormatFacts {
public:
    struct VideoCodec {
        std::string codec;    // the codec name
        std::string codecCC;  // the four-character code
    };

    virtual ~DNMediaFormatFacts() = default;

    // YES only when the node's class is exactly the file node: not a group of files, not a DVD
    // title, not any other subclass.
    virtual bool isExactlyFileNode() const = 0;
    // The container format as the media-information library reports it; empty when unknown.
    virtual std::string containerFormat() const = 0;
    // The codecs of the node's video tracks, in track order.
    virtual std::vector<VideoCodec> videoCodecs() const = 0;
};

// Exactly a file node whose container format, upper-cased, is "BDAV" or "MPEG-TS".
bool DNIsTransportStreamFile(const DNMediaFormatFacts* node);
// The same test with "MATROSKA", "WEBM", "MPEG-PS" and "REALMEDIA".
bool DNIsMatroskaFile(const DNMediaFormatFacts* node);
bool DNIsWebMFile(const DNMediaFormatFacts* node);
bool DNIsProgramStreamFile(const DNMediaFormatFacts* node);
bool DNIsRealMediaFile(const DNMediaFormatFacts* node);
// A container format, as the media-information library reports it, that is a program stream's.
bool DNIsProgramStreamFormat(const std::string& containerFormat);
// Exactly a file node that is a raw H.264 or HEVC stream ("AVC", "HEVC"), as cameras write them:
// its frames carry no times, so that the engine cannot seek it.
bool DNIsRawPictureStreamFile(const DNMediaFormatFacts* node);
// NO for Matroska, WebM, program-stream and Ogg files, whose track ids the engine cannot select by;
// YES for everything else, every node that is not exactly a file node included.
bool DNCanMapStreamsById(const DNMediaFormatFacts* node);
// The container format, upper-cased, is "AVI"; any kind of node.
bool DNIsAVIFile(const DNMediaFormatFacts* node);
// Exactly a file node with a video track whose codec name, lower-cased, is "2vuy".
bool DNHas2vuyVideoTrack(const DNMediaFormatFacts* node);
// Any kind of node with a video track whose four-character code, lower-cased, is "icod".
bool DNHasIcodVideoTrack(const DNMediaFormatFacts* node);
// Exactly a file node with a video track whose codec name, upper-cased, is "G2M4".
bool DNHasG2M4VideoTrack(const DNMediaFormatFacts* node);
