// Probing media with libavformat over the program's fetch function: the demuxer reads through a
// custom I/O context that serves the bytes already fetched and asks for further ranges when it
// seeks (an MP4 whose index sits at the end).
#include <algorithm>
#include <cstring>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

#include "Analysis.h"
#include "platform/foundation/ASCIICase.h"

namespace onlinevideo {

namespace {

// Each miss costs a request: ranges are large enough that a probe needs few of them.
constexpr std::int64_t kRangeBytes = 1024 * 1024;

// Presents a remote file as a seekable byte source while holding one window of it in memory. A
// read inside the window copies from it; a read outside replaces it through refill(). Old windows
// are not kept, so going back to an earlier place costs another request.
class RangeReader {
public:
    // The head has to start at the file's first byte, since the window it fills begins at offset
    // 0.
    RangeReader(std::string url, const Fetched& head)
        : url_(std::move(url)), total_(head.totalSize), window_(head.body) {}

    // Returns at most what the window still holds: at position 65000 in a window of 65536 bytes, a
    // request for 32768 yields 536, and the next read refills. A failed request also looks like
    // the end of the file to the demuxer.
    int read(std::uint8_t* buffer, int size) {
        if (total_ >= 0 && position_ >= total_) return AVERROR_EOF;
        if (position_ < windowStart_ || position_ >= windowStart_ + std::int64_t(window_.size())) {
            if (!refill()) return AVERROR_EOF;
        }
        const std::int64_t inWindow = position_ - windowStart_;
        const int count = int(std::min<std::int64_t>(size, std::int64_t(window_.size()) - inWindow));
        if (count <= 0) return AVERROR_EOF;
        std::memcpy(buffer, window_.data() + inWindow, std::size_t(count));
        position_ += count;
        return count;
    }

    // Only moves the position; a request follows at the next read if the window does not cover it.
    // A target past the end is accepted, and reading there reports the end of the file.
    std::int64_t seek(std::int64_t offset, int whence) {
        whence &= ~AVSEEK_FORCE;
        // libavformat uses this call to ask for the size, so the position must stay as it is.
        if (whence == AVSEEK_SIZE) return total_ >= 0 ? total_ : AVERROR(ENOSYS);
        std::int64_t target = offset;
        if (whence == SEEK_CUR) target = position_ + offset;
        if (whence == SEEK_END) {
            if (total_ < 0) return AVERROR(ENOSYS);
            target = total_ + offset;
        }
        if (target < 0) return AVERROR(EINVAL);
        position_ = target;
        return target;
    }

private:
    // Fetches a range from the current position and returns true only if the new window covers it.
    // AnalysisError is caught here because the callers above are libavformat's C code, through
    // which a C++ exception must not unwind.
    bool refill() {
        try {
            Fetched more = fetch(url_, position_, kRangeBytes);
            if (more.body.empty()) return false;
            // A server that ignores ranges sends the whole resource from its start.
            windowStart_ = more.status == 206 ? position_ : 0;
            window_ = std::move(more.body);
            if (more.totalSize >= 0) total_ = more.totalSize;
            // When the answer began at offset 0 instead, the window may stop short of the
            // position. Returning false then keeps read() from computing an offset outside the
            // window.
            return position_ >= windowStart_ && position_ < windowStart_ + std::int64_t(window_.size());
        } catch (const AnalysisError&) {
            return false;
        }
    }

    std::string url_;
    // Total size of the file, or -1 while unknown; a later answer that states it replaces the
    // value.
    std::int64_t total_;
    std::string window_;
    // File offset of the window's first byte. The window covers windowStart_ up to, but not
    // including, windowStart_ plus its size.
    std::int64_t windowStart_ = 0;
    std::int64_t position_ = 0;
};

// A plain function for libavformat's C interface; opaque is the RangeReader given to
// avio_alloc_context.
int readPacket(void* opaque, std::uint8_t* buffer, int size) {
    return static_cast<RangeReader*>(opaque)->read(buffer, size);
}

std::int64_t seekTo(void* opaque, std::int64_t offset, int whence) {
    return static_cast<RangeReader*>(opaque)->seek(offset, whence);
}

// Closes the context but leaves its pb alone, because probeMedia sets AVFMT_FLAG_CUSTOM_IO;
// IOCloser releases that part.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct IOCloser {
    void operator()(AVIOContext* io) const {
        // The buffer is freed through the context, since libavformat may have replaced the one
        // first allocated, and avio_context_free does not free it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

}  // namespace

// Opens the media through a RangeReader and reports its format, length, and first picture and
// sound codecs, or throws. The declaration order matters: locals are destroyed in reverse, so the
// format context goes before the I/O context it reads through, and that before the reader.
ProbeFacts probeMedia(const std::string& url, const Fetched& head) {
    RangeReader reader(url, head);
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    if (buffer == nullptr) throw AnalysisError("Out of memory while reading " + url);
    std::unique_ptr<AVIOContext, IOCloser> io(
        avio_alloc_context(buffer, kBufferSize, 0, &reader, readPacket, nullptr, seekTo));
    if (!io) {
        // The buffer has no owner until the I/O context exists, so it has to be freed by hand
        // here.
        av_free(buffer);
        throw AnalysisError("Out of memory while reading " + url);
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) throw AnalysisError("Out of memory while reading " + url);
    raw->pb = io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The facts wanted (codecs, height, length) lie in the first megabytes; reading further would
    // only fetch more of the file.
    raw->probesize = 2 << 20;
    // AV_TIME_BASE units make one second, so at most about a second of media is analysed.
    raw->max_analyze_duration = AV_TIME_BASE;
    // On failure avformat_open_input frees the context it was given, so raw becomes owned only
    // after it succeeds. No address is passed because the bytes come from pb.
    if (avformat_open_input(&raw, nullptr, nullptr, nullptr) < 0)
        throw AnalysisError("There is no video at " + url + ".");
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    // Raw bitstream demuxers take almost any bytes at a low score: noise is no media.
    if (format->probe_score <= AVPROBE_SCORE_RETRY)
        throw AnalysisError("The file at " + url + " cannot be read as media.");
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        throw AnalysisError("The media at " + url + " cannot be read.");

    ProbeFacts facts;
    facts.formatName = format->iformat->name;
    // Single-image demuxers carry names such as png_pipe. The length test keeps size() - 5 from
    // wrapping below zero.
    const bool stillPicture = facts.formatName == "image2" ||
                              (facts.formatName.size() > 5 &&
                               facts.formatName.compare(facts.formatName.size() - 5, 5, "_pipe") == 0);
    if (stillPicture) throw AnalysisError("There is no video at " + url + ": it is a still picture.");
    // An unknown duration is a negative value in libavformat, so the test leaves seconds at its
    // default.
    if (format->duration > 0) facts.seconds = double(format->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        // Cover art in a sound file appears as a video stream; counting it would turn a song into
        // a video.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && facts.videoCodec.empty()) {
            facts.videoCodec = avcodec_get_name(codec->codec_id);
            facts.height = codec->height;
        } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO && facts.audioCodec.empty()) {
            facts.audioCodec = avcodec_get_name(codec->codec_id);
        }
    }
    if (facts.videoCodec.empty() && facts.audioCodec.empty())
        throw AnalysisError("There is no video or sound at " + url + ".");
    return facts;
}

namespace {

// The container's usual file name extension: the address's own when the demuxer knows it.
std::string containerName(const std::string& url, const std::string& formatName) {
    std::string name = lastPathComponent(url);
    const auto dot = name.rfind('.');
    const std::string extension =
        dot == std::string::npos ? "" : platform::lowercaseASCII(name.substr(dot + 1));
    const AVInputFormat* format = av_find_input_format(formatName.substr(0, formatName.find(',')).c_str());
    const std::string known = format != nullptr && format->extensions != nullptr ? format->extensions : "";
    // The commas at both ends make the search match whole names only, so ts is not found inside
    // mpegts. Both the demuxer's extensions and its own names count.
    const std::string list = "," + known + "," + formatName + ",";
    if (!extension.empty() && list.find("," + extension + ",") != std::string::npos) return extension;
    // Reached when the address has no extension the demuxer knows, so an MP4 served as file.bin is
    // still called mp4.
    if (formatName.rfind("mov,", 0) == 0) return "mp4";
    if (formatName.rfind("matroska", 0) == 0) return "mkv";
    if (formatName == "mpegts") return "ts";
    if (!known.empty()) return known.substr(0, known.find(','));
    return formatName.substr(0, formatName.find(','));
}

}  // namespace

// Describes a directly addressed file as one stream whose only address is url itself. The head
// already fetched seeds the probe, so the first bytes are not requested again.
Analysis analyseMediaFile(const std::string& url, const Fetched& head) {
    const ProbeFacts facts = probeMedia(url, head);
    Analysis analysis;
    std::string title = lastPathComponent(url);
    if (const auto dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
    analysis.title = title;
    analysis.duration = wholeSeconds(facts.seconds);
    FoundStream stream;
    // Without a stated total, the bytes of the head are the only size known.
    stream.size = head.totalSize >= 0 ? double(head.totalSize) : double(head.body.size());
    stream.codec = facts.videoCodec.empty() ? facts.audioCodec : facts.videoCodec;
    stream.container = containerName(url, facts.formatName);
    stream.quality = facts.videoCodec.empty() ? "audio" : std::to_string(facts.height);
    stream.urls = {url};
    analysis.streams.push_back(std::move(stream));
    return analysis;
}

}  // namespace onlinevideo
