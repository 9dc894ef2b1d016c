#include "platform/capture/MovieWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
}

namespace platform::capture {

std::string libavErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct MovieWriter::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    // A picture's packet waits for the next one: only then is its duration known, and each
    // fragment starts where the one before it ends.
    AVPacket* heldPicture = nullptr;
    long long lastPts = -1;
    long long pictures = 0;        // handed to the encoder
    long long picturesMuxed = 0;   // of those, given to the muxer as packets
    long long picturesOnDisk = 0;  // of those, in fragments that reached the file whole
    long long bytesOnDisk = 0;     // where the last whole fragment ends
    long long samples = 0;         // timestamp of the next sound sample given to the encoder
    long long soundToDrop = 0;     // of the first sound, the part the encoder's lead-in stands for
    bool finished = false;
    std::string error;

    ~Impl() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (fifo) av_audio_fifo_free(fifo);
        av_frame_free(&soundFrame);
        av_packet_free(&packet);
        av_packet_free(&heldPicture);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool fail(const std::string& what, int code) {
        if (error.empty()) error = what + ": " + libavErrorText(code);
        return false;
    }

    // Sends one frame (null flushes) and writes every packet the encoder gives back.
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        if (!error.empty()) return false;
        int result = avcodec_send_frame(codec, frame);
        if (result < 0) return fail("The encoder refused a frame", result);
        while (true) {
            result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
            if (result < 0) return fail("The encoder failed", result);
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (stream == videoStream) {
                if (heldPicture->data && !writeHeldPicture(packet->dts - heldPicture->dts)) return false;
                av_packet_move_ref(heldPicture, packet);
                continue;
            }
            result = av_interleaved_write_frame(format, packet);
            if (result < 0) return fail("The movie could not be written", result);
        }
    }

    // A fragment's start in the file is where the fragment before it ended, so a picture's
    // duration must reach the next picture's time.
    bool writeHeldPicture(long long duration) {
        heldPicture->duration = duration;
        const int result = av_interleaved_write_frame(format, heldPicture);
        av_packet_unref(heldPicture);
        if (result < 0) return fail("The movie could not be written", result);
        // Each picture closes a fragment, so a failed write loses no more than the one picture.
        ++picturesMuxed;
        return writeFragment();
    }

    // Ends the running fragment and pushes it to the file; only then does it count as kept.
    bool writeFragment() {
        int result = av_interleaved_write_frame(format, nullptr);
        if (result >= 0) result = av_write_frame(format, nullptr);
        if (result < 0) return fail("The movie could not be written", result);
        return flushedToDisk();
    }

    bool flushedToDisk() {
        avio_flush(format->pb);
        if (format->pb->error < 0) return fail("The movie could not be written", format->pb->error);
        bytesOnDisk = avio_tell(format->pb);
        picturesOnDisk = picturesMuxed;
        return true;
    }

    bool drainSound(bool all) {
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
        while (av_audio_fifo_size(fifo) >= frameSize || (all && av_audio_fifo_size(fifo) > 0)) {
            const int count = std::min(frameSize, av_audio_fifo_size(fifo));
            av_frame_unref(soundFrame);
            soundFrame->nb_samples = count;
            soundFrame->format = audio->sample_fmt;
            soundFrame->sample_rate = audio->sample_rate;
            av_channel_layout_copy(&soundFrame->ch_layout, &audio->ch_layout);
            if (int result = av_frame_get_buffer(soundFrame, 0); result < 0)
                return fail("No memory for sound", result);
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(soundFrame->data), count);
            soundFrame->pts = samples;
            samples += count;
            if (!encode(audio, audioStream, soundFrame)) return false;
        }
        return true;
    }
};

MovieWriter::MovieWriter(Settings settings)
    : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {}

MovieWriter::~MovieWriter() = default;

std::unique_ptr<MovieWriter> MovieWriter::create(const Settings& settings, std::string& error) {
    std::unique_ptr<MovieWriter> writer(new MovieWriter(settings));
    Impl& m = *writer->impl_;
    auto failed = [&](const std::string& what, int code) {
        error = code ? what + ": " + libavErrorText(code) : what;
        return nullptr;
    };
    if (settings.size.width < 2 || settings.size.height < 2) return failed("The picture has no size", 0);
    int result = avformat_alloc_output_context2(&m.format, nullptr, "mov", settings.path.c_str());
    if (result < 0 || !m.format) return failed("The movie format is not available", result);

    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) return failed("The H.264 encoder is not available", 0);
    m.video = avcodec_alloc_context3(h264);
    m.video->width = settings.size.width;
    m.video->height = settings.size.height;
    m.video->pix_fmt = AV_PIX_FMT_YUV420P;
    m.video->time_base = AVRational{1, settings.frameRate};
    m.video->framerate = AVRational{settings.frameRate, 1};
    m.video->gop_size = settings.frameRate;
    // Pictures in the order they are shown: decode times then never fall below zero, which a
    // movie of fragments after an empty header cannot hold.
    m.video->max_b_frames = 0;
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(m.video->priv_data, "preset", "veryfast", 0);
    av_opt_set(m.video->priv_data, "crf", "23", 0);
    if ((result = avcodec_open2(m.video, h264, nullptr)) < 0)
        return failed("The H.264 encoder refused the picture", result);
    m.videoStream = avformat_new_stream(m.format, nullptr);
    avcodec_parameters_from_context(m.videoStream->codecpar, m.video);
    m.videoStream->time_base = m.video->time_base;

    if (settings.sound) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) return failed("The AAC encoder is not available", 0);
        m.audio = avcodec_alloc_context3(aac);
        m.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m.audio->sample_rate = settings.sampleRate;
        av_channel_layout_default(&m.audio->ch_layout, 2);
        m.audio->bit_rate = 128000;
        m.audio->time_base = AVRational{1, settings.sampleRate};
        if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((result = avcodec_open2(m.audio, aac, nullptr)) < 0)
            return failed("The AAC encoder refused the sound", result);
        m.audioStream = avformat_new_stream(m.format, nullptr);
        avcodec_parameters_from_context(m.audioStream->codecpar, m.audio);
        m.audioStream->time_base = m.audio->time_base;
        m.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, settings.sampleRate);
        m.soundFrame = av_frame_alloc();
        // The encoder's first packet is a lead-in placed before the sound it is given. Every track
        // of the movie starts at zero, so the lead-in takes the place of the recording's first
        // samples and the sound keeps its time beside the pictures.
        m.soundToDrop = m.samples = m.audio->initial_padding;
    }
    m.packet = av_packet_alloc();
    m.heldPicture = av_packet_alloc();

    if ((result = avio_open(&m.format->pb, settings.path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return failed("The movie \"" + settings.path + "\" cannot be created", result);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+frag_custom+empty_moov+default_base_moof", 0);
    result = avformat_write_header(m.format, &options);
    av_dict_free(&options);
    if (result < 0) return failed("The movie \"" + settings.path + "\" cannot be written", result);
    if (!m.flushedToDisk())
        return failed("The movie \"" + settings.path + "\" cannot be written", m.format->pb->error);
    return writer;
}

bool MovieWriter::writePicture(AVFrame* picture, long long pts) {
    std::lock_guard lock(mutex_);
    Impl& m = *impl_;
    if (m.finished || !m.error.empty()) return false;
    if (pts <= m.lastPts) return true;
    m.lastPts = pts;
    picture->pts = pts;
    if (!m.encode(m.video, m.videoStream, picture)) return false;
    ++m.pictures;
    return true;
}

bool MovieWriter::writeSound(const float* left, const float* right, int count) {
    std::lock_guard lock(mutex_);
    Impl& m = *impl_;
    if (m.finished || !m.error.empty() || !m.audio) return false;
    const int dropped = static_cast<int>(std::min<long long>(m.soundToDrop, count));
    m.soundToDrop -= dropped;
    count -= dropped;
    const void* planes[2] = {left + dropped, right + dropped};
    if (av_audio_fifo_write(m.fifo, const_cast<void**>(planes), count) < count)
        return m.fail("No memory for sound", AVERROR(ENOMEM));
    return m.drainSound(false);
}

std::string MovieWriter::finish() {
    std::lock_guard lock(mutex_);
    Impl& m = *impl_;
    if (m.finished) return m.error;
    m.finished = true;
    if (m.error.empty() && m.encode(m.video, m.videoStream, nullptr) && m.heldPicture->data)
        m.writeHeldPicture(av_rescale_q(1, m.video->time_base, m.videoStream->time_base));
    if (m.audio && m.error.empty() && m.drainSound(true)) m.encode(m.audio, m.audioStream, nullptr);
    // After a failed write the muxer's state no longer matches the file: no trailer then.
    if (m.error.empty()) {
        const int result = av_write_trailer(m.format);
        if (result < 0)
            m.fail("The movie could not be finished", result);
        else if (m.flushedToDisk())
            m.picturesOnDisk = m.pictures;
    }
    if (m.format->pb) {
        const int result = avio_closep(&m.format->pb);
        if (result < 0) m.fail("The movie could not be closed", result);
    }
    if (!m.error.empty()) {
        // What came after the last whole fragment is a torn piece no player reads past.
        std::error_code ignored;
        std::filesystem::resize_file(settings_.path, static_cast<std::uintmax_t>(m.bytesOnDisk), ignored);
    }
    return m.error;
}

std::string MovieWriter::error() const {
    std::lock_guard lock(mutex_);
    return impl_->error;
}

long long MovieWriter::picturesKept() const {
    std::lock_guard lock(mutex_);
    return impl_->picturesOnDisk;
}

}  // namespace platform::capture
