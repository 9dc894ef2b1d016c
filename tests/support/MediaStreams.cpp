/*
 * Opens a media file with libavformat and turns what it finds into maps of text, one for the
 * container and one for each stream. The fields are read first from the stream parameters; only
 * when frames are to be counted does a second pass read the packets to the end and decode them.
 * That pass uses up the container's packets, so it comes last. Failures to open leave the result
 * marked as not opened, while a stream that cannot be decoded only lacks a count.
 */
#include "MediaStreams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cinttypes>
#include <cstdio>
#include <memory>

namespace vantrel::testing {

namespace {

// Text beyond 63 characters is cut off, which leaves ample room for the ratios and times written
// here.
std::string printed(const char* format, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string ratioText(AVRational ratio, char split) {
    return printed("%d%c%d", ratio.num, split, ratio.den);
}

// Each call of av_dict_get goes on from the entry passed in, so the last one found must be handed
// back until null ends the walk. A key such as language is stored as "tag:language", which keeps
// it apart from the stream's own fields.
void addTags(const AVDictionary* tags, MediaFields& fields) {
    const AVDictionaryEntry* tag = nullptr;
    while ((tag = av_dict_get(tags, "", tag, AV_DICT_IGNORE_SUFFIX)))
        fields[std::string("tag:") + tag->key] = tag->value;
}

MediaFields fieldsOf(AVFormatContext* container, AVStream* stream) {
    const AVCodecParameters* codec = stream->codecpar;
    MediaFields fields;
    const char* type = av_get_media_type_string(codec->codec_type);
    fields["codec_type"] = type ? type : "unknown";
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->codec_id);
    fields["codec_name"] = descriptor ? descriptor->name : "unknown";
    char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
    fields["codec_tag_string"] = av_fourcc_make_string(tag, codec->codec_tag);
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
        fields["width"] = std::to_string(codec->width);
        fields["height"] = std::to_string(codec->height);
        const AVRational sample = av_guess_sample_aspect_ratio(container, stream, nullptr);
        // A numerator of 0 means that the pixel shape is unknown, and then no display shape can be
        // worked out either.
        if (sample.num) {
            AVRational shown;
            // The display shape is the frame size times the pixel shape: 720x576 with 16:15 pixels
            // gives 11520:8640, reduced to 4:3. The products are made in 64 bits so that large
            // frames do not overflow.
            av_reduce(&shown.num, &shown.den, std::int64_t{codec->width} * sample.num,
                      std::int64_t{codec->height} * sample.den, 1024 * 1024);
            fields["sample_aspect_ratio"] = ratioText(sample, ':');
            fields["display_aspect_ratio"] = ratioText(shown, ':');
        } else {
            fields["sample_aspect_ratio"] = fields["display_aspect_ratio"] = "N/A";
        }
        const char* pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(codec->format));
        fields["pix_fmt"] = pixels ? pixels : "unknown";
        fields["level"] = std::to_string(codec->level);
    } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
        fields["sample_rate"] = std::to_string(codec->sample_rate);
        fields["channels"] = std::to_string(codec->ch_layout.nb_channels);
        fields["bits_per_raw_sample"] = std::to_string(codec->bits_per_raw_sample);
    }
    fields["r_frame_rate"] = ratioText(stream->r_frame_rate, '/');
    fields["avg_frame_rate"] = ratioText(stream->avg_frame_rate, '/');
    // The container leaves 0 here when it does not state a number of frames, so 0 is not written
    // as a count.
    fields["nb_frames"] = stream->nb_frames ? std::to_string(stream->nb_frames) : "N/A";
    // The duration is in ticks of the stream's time base: 180000 ticks of 1/90000 second are
    // written as "2.000000".
    fields["duration"] = stream->duration == AV_NOPTS_VALUE
                             ? "N/A"
                             : printed("%f", stream->duration * av_q2d(stream->time_base));
    std::size_t size = 0;
    // The matrix is nine 32-bit numbers, so smaller side data is ignored and not read past its
    // end.
    if (const std::uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        matrix && size >= 9 * sizeof(std::int32_t)) {
        // Written as a whole number of degrees, cut toward zero.
        fields["rotation"] = std::to_string(
            static_cast<long long>(av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix))));
    }
    addTags(stream->metadata, fields);
    return fields;
}

struct ContainerCloser {
    void operator()(AVFormatContext* container) const { avformat_close_input(&container); }
};
struct DecoderFree {
    void operator()(AVCodecContext* decoder) const { avcodec_free_context(&decoder); }
};
using Decoder = std::unique_ptr<AVCodecContext, DecoderFree>;

// Gives null when there is no decoder or it cannot be set up; the caller then passes over the
// stream's packets.
Decoder openDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    Decoder decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return nullptr;
    decoder->pkt_timebase = stream->time_base;
    decoder->framerate = stream->avg_frame_rate;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    return decoder;
}

// Sends the packet (null to drain) and counts the frames the decoder gives back.
std::uint64_t framesFrom(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame) {
    std::uint64_t frames = 0;
    // Subtitles have a decoding call of their own, which hands back its result at once. There is
    // nothing to drain, and the subtitle is freed only when one was given.
    if (decoder->codec_type == AVMEDIA_TYPE_SUBTITLE) {
        if (!packet) return 0;
        AVSubtitle subtitle;
        int got = 0;
        if (avcodec_decode_subtitle2(decoder, &subtitle, &got, const_cast<AVPacket*>(packet)) >= 0 && got) {
            ++frames;
            avsubtitle_free(&subtitle);
        }
        return frames;
    }
    if (avcodec_send_packet(decoder, packet) < 0) return 0;
    // Takes every frame that is ready, so the decoder has room for the next packet. The loop ends
    // when the decoder wants more input, is fully drained or fails.
    while (avcodec_receive_frame(decoder, frame) >= 0) {
        ++frames;
        av_frame_unref(frame);
    }
    return frames;
}

std::vector<std::uint64_t> decodedFrameCounts(AVFormatContext* container) {
    std::vector<Decoder> decoders;
    for (unsigned i = 0; i < container->nb_streams; ++i)
        decoders.push_back(openDecoder(container->streams[i]));
    std::vector<std::uint64_t> counts(container->nb_streams, 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(container, packet) >= 0) {
        const auto index = static_cast<std::size_t>(packet->stream_index);
        // A container may announce further streams while it is being read; their packets have no
        // decoder or count here and are skipped.
        if (index < decoders.size() && decoders[index])
            counts[index] += framesFrom(decoders[index].get(), packet, frame);
        av_packet_unref(packet);
    }
    // Decoders may hold frames back to put them in display order, so without this last drain the
    // counts could fall short.
    for (std::size_t i = 0; i < decoders.size(); ++i)
        if (decoders[i]) counts[i] += framesFrom(decoders[i].get(), nullptr, frame);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return counts;
}

}  // namespace

MediaStreams readMediaStreams(const std::string& path, CountFrames count) {
    MediaStreams result;
    AVFormatContext* opened = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "scan_all_pmts", "1", 0);  // as ffprobe opens a transport stream
    const int status = avformat_open_input(&opened, path.c_str(), nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, which stays ours to free
    // whether or not the file opened.
    av_dict_free(&options);
    if (status < 0) return result;
    // A failed open has already freed the context, so ownership starts only here and covers every
    // later return.
    std::unique_ptr<AVFormatContext, ContainerCloser> container(opened);
    if (avformat_find_stream_info(container.get(), nullptr) < 0) return result;
    result.opened = true;
    result.format["format_name"] = container->iformat->name;
    // The container's duration is in microseconds, so 2500000 is written as "2.500000", whatever
    // the time bases of its streams.
    result.format["duration"] = container->duration == AV_NOPTS_VALUE
                                    ? "N/A"
                                    : printed("%f", container->duration / double{AV_TIME_BASE});
    addTags(container->metadata, result.format);
    for (unsigned i = 0; i < container->nb_streams; ++i)
        result.streams.push_back(fieldsOf(container.get(), container->streams[i]));
    if (count == CountFrames::Yes) {
        const std::vector<std::uint64_t> frames = decodedFrameCounts(container.get());
        for (std::size_t i = 0; i < frames.size(); ++i)
            result.streams[i]["nb_read_frames"] = frames[i] ? std::to_string(frames[i]) : "N/A";
    }
    return result;
}

}  // namespace vantrel::testing
