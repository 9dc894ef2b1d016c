/*
 * Plays a file, an address or a DVD title, shows its pictures in time with the sound and obeys
 * commands from standard input. run() opens the input and the decoders, then loops: follow
 * commands, read ahead, present the picture that is due, print the status. readMore() sends each
 * packet to its decoder; pictures pass through pipeline_ into pictures_, sound through the
 * resampler into sound_. The position of sound_ is the clock for the pictures, in seconds from
 * startTime_. seek() empties these stages and sets dropBefore_, which holds back pictures before
 * the target until present() clears it.
 */
#include "Player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "DvdTitleInput.h"
#include "ReadAheadCache.h"
#include "Screenshot.h"
#include "shared/frameHandover/FrameHandover.h"

namespace qvplayer {

namespace {

constexpr double kStatusInterval = 0.1;
constexpr double kSoundAhead = 0.3;   // seconds of sound kept queued
// Below this many queued pictures, reading goes on whatever the sound queue holds.
constexpr std::size_t kPicturesAhead = 3;
// While sound is short, reading goes on and pictures pile up. This limit stops it, so a file whose
// sound lies far behind its pictures cannot fill the memory.
constexpr std::size_t kPicturesMost = 240;

// For short lines: text beyond 255 characters is cut off.
std::string formatted(const char* format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof(line), format, values...);
    return line;
}

std::string reasonOf(int status) {
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, reason, sizeof(reason));
    return reason;
}

// The steady clock does not jump when the system time is set. Its start is arbitrary, so only
// differences between two values mean something.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

Player::Player(PlayerOptions options) : options_(std::move(options)) {
    loopsLeft_ = options_.loop;
    volume_ = options_.volume;
    // Without the slave option standard input is not read for commands.
    inputOpen_ = options_.slave;
}

// The format context is closed here in the body, while dvd_ and cache_, whose I/O context it may
// be using, still exist; members are destroyed after the body.
Player::~Player() {
    handover_.stop();
    for (AVFrame* picture : pictures_) av_frame_free(&picture);
    av_frame_free(&shown_);
    swr_free(&resampler_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
}

// Once a write fails, outputGone_ makes later calls return at once and ends the loop in run().
bool Player::say(const std::string& line) {
    if (outputGone_) return false;
    // One write a line, so that a reader never sees half a status line.
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        // A signal interrupted the write before any byte went out, so the same part is tried
        // again.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            outputGone_ = true;
            return false;
        }
        done += std::size_t(put);
    }
    return true;
}

bool Player::openInput(std::string& error) {
    format_ = avformat_alloc_context();
    if (!format_) {
        error = "Out of memory.";
        return false;
    }
    AVDictionary* settings = nullptr;
    std::string url = options_.input;
    if (options_.dvdTitle > 0) {
        dvd_ = DvdTitleInput::open(options_.dvdDevice, options_.dvdTitle, error);
        if (!dvd_) return false;
        format_->pb = dvd_->io();
        // Tells libavformat that the I/O context belongs to the caller, so closing the input
        // leaves it to its owner.
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Only a label: the bytes come through pb, and this name is not opened.
        url = "dvd-title";
    } else if (options_.cacheKB > 0 && options_.input.find("://") != std::string::npos) {
        cache_ = ReadAheadCache::open(options_.input, options_.cacheKB, error);
        if (!cache_) return false;
        format_->pb = cache_->io();
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // A DVD title is an MPEG program stream, so the format is given rather than probed.
    const AVInputFormat* forced = options_.dvdTitle > 0 ? av_find_input_format("mpeg") : nullptr;
    const int status = avformat_open_input(&format_, url.c_str(), forced, &settings);
    av_dict_free(&settings);
    // On failure avformat_open_input() has freed the context and set format_ to null, so there is
    // nothing to clean up here.
    if (status < 0) {
        error = "Cannot open " + options_.input + ": " + reasonOf(status) + ".";
        return false;
    }
    const int found = avformat_find_stream_info(format_, nullptr);
    if (found < 0) {
        error = "Cannot read the streams of " + options_.input + ": " + reasonOf(found) + ".";
        return false;
    }
    // The file's first timestamp becomes second zero: a start_time of 1400000 microseconds gives
    // 1.4, which secondsOf() subtracts and seek() adds back.
    if (format_->start_time != AV_NOPTS_VALUE) startTime_ = double(format_->start_time) / AV_TIME_BASE;
    if (!dvd_ && options_.input.find("://") == std::string::npos) clock_.learn(url, format_);
    if (dvd_)
        length_ = dvd_->playback().seconds;
    else if (format_->duration > 0)
        length_ = double(format_->duration + clock_.lastOffset()) / AV_TIME_BASE;
    return true;
}

bool Player::openDecoders(std::string& error) {
    videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (!options_.noSound) {
        if (options_.audioId) {
            // Transport streams name their sound by its own id, other files by its place among
            // the sound streams.
            const bool byIdentifier = std::string(format_->iformat->name).find("mpegts") != std::string::npos;
            // Counts sound streams alone: with the streams picture, sound, sound, an id of 1 picks
            // stream index 2.
            int place = 0;
            for (unsigned i = 0; i < format_->nb_streams && audioStream_ < 0; ++i) {
                const AVStream* stream = format_->streams[i];
                if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
                if (byIdentifier ? stream->id == *options_.audioId : place == *options_.audioId) audioStream_ = int(i);
                ++place;
            }
        }
        // Also reached when the id asked for was not found. Naming the picture stream makes FFmpeg
        // prefer sound of the same programme.
        if (audioStream_ < 0) audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
    }
    if (videoStream_ < 0 && audioStream_ < 0) {
        error = options_.input + " holds neither picture nor sound.";
        return false;
    }
    // A missing stream counts as success and leaves the context null, which is why later code
    // tests video_ and audio_. A failure may leave a half-made context: the destructor frees the
    // picture's, the code below the sound's.
    auto openCodec = [&](int index, AVCodecContext*& context) {
        if (index < 0) return true;
        const AVStream* stream = format_->streams[index];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) return false;
        context = avcodec_alloc_context3(codec);
        if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0) return false;
        // Gives the decoder the unit of the packet timestamps.
        context->pkt_timebase = stream->time_base;
        context->thread_count = 2;
        return avcodec_open2(context, codec, nullptr) >= 0;
    };
    if (!openCodec(videoStream_, video_)) {
        error = "The picture of " + options_.input + " cannot be decoded.";
        return false;
    }
    if (!openCodec(audioStream_, audio_)) {
        // Sound that cannot be decoded is left out; the picture still plays.
        avcodec_free_context(&audio_);
        audioStream_ = -1;
    }
    if (videoStream_ >= 0) {
        const AVRational rate = av_guess_frame_rate(format_, format_->streams[videoStream_], nullptr);
        // A rate of 25/1 gives 0.04 seconds a picture. Without a usable rate frameSeconds_ keeps
        // its earlier value.
        if (rate.num > 0 && rate.den > 0) frameSeconds_ = av_q2d(av_inv_q(rate));
        // A stream with no start time is taken to carry no usable times; takePicture() then counts
        // pictures, and seeking goes by picture number.
        untimed_ = format_->streams[videoStream_]->start_time == AV_NOPTS_VALUE;
    }
    if (audio_) {
        // Without a device the sound is still decoded, because soundEnd_ tells how far it reaches.
        soundOn_ = sound_.open();
        if (soundOn_) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            AVChannelLayout source{};
            // A missing channel layout is taken as stereo.
            if (av_channel_layout_copy(&source, &audio_->ch_layout) < 0 || source.nb_channels == 0)
                av_channel_layout_default(&source, 2);
            // A known channel count without an order gets the usual layout for that count, so that
            // the resampler can tell which channels to mix into stereo.
            if (source.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&source, source.nb_channels);
            const int status = swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, AudioOutput::kSampleRate,
                                                   &source, audio_->sample_fmt, audio_->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&source);
            // swr_free() sets the pointer to null, which decodeAudio() tests before it converts.
            if (status < 0 || swr_init(resampler_) < 0) swr_free(&resampler_);
        }
    }
    sound_.setVolume(volume_);
    return true;
}

// Prints one name=value pair a line. The picture is named by its stream index, the sound by the
// stream's own id.
void Player::printIdentity() {
    if (!options_.identify) return;
    if (video_) {
        const AVCodecParameters* picture = format_->streams[videoStream_]->codecpar;
        say(formatted("ID_VIDEO_ID=%d", videoStream_));
        say(formatted("ID_VIDEO_WIDTH=%d", picture->width));
        say(formatted("ID_VIDEO_HEIGHT=%d", picture->height));
        say(formatted("ID_VIDEO_FPS=%.3f", 1.0 / frameSeconds_));
    }
    if (audio_) {
        say(formatted("ID_AUDIO_ID=%d", format_->streams[audioStream_]->id));
        say(formatted("ID_AUDIO_RATE=%d", audio_->sample_rate));
        say(formatted("ID_AUDIO_NCH=%d", audio_->ch_layout.nb_channels));
    }
    say(formatted("ID_LENGTH=%.2f", length_));
}

// A missing timestamp gives -1, so callers test the sign before relying on the result. A timestamp
// of 216000 in units of 1/90000 is 2.4 seconds, and with a startTime_ of 1.4 the result is 1.0.
double Player::secondsOf(std::int64_t timestamp, int streamIndex) const {
    if (timestamp == AV_NOPTS_VALUE) return -1;
    return double(timestamp) * av_q2d(format_->streams[streamIndex]->time_base) - startTime_;
}

// Handles one packet a call and returns false once the input has ended. A read error also counts
// as the end, but sets readFailed_ so that run() reports it after the queued pictures and sound
// have played.
bool Player::readMore() {
    if (endOfInput_) return false;
    AVPacket* packet = av_packet_alloc();
    const int status = av_read_frame(format_, packet);
    if (status < 0) {
        av_packet_free(&packet);
        if (status != AVERROR_EOF) readFailed_ = true;
        endOfInput_ = true;
        // Drain what the decoders and filters hold.
        if (video_) decodeVideo(nullptr);
        if (audio_) decodeAudio(nullptr);
        return false;
    }
    // Comes before decoding, since the decoders take their times from the packet.
    clock_.place(packet);
    if (packet->stream_index == videoStream_) decodeVideo(packet);
    else if (packet->stream_index == audioStream_) decodeAudio(packet);
    av_packet_free(&packet);
    return true;
}

void Player::decodeVideo(const AVPacket* packet) {
    // A packet the decoder refuses is dropped. A null packet starts draining, after which the
    // decoder takes packets again only once seek() has flushed it.
    if (avcodec_send_packet(video_, packet) < 0 && packet) return;
    AVFrame* decoded = av_frame_alloc();
    // One packet may yield no picture or several, as decoders hold pictures back to put them in
    // order.
    while (avcodec_receive_frame(video_, decoded) >= 0) {
        ++decodedPictures_;
        takePicture(decoded);
        av_frame_unref(decoded);
    }
    av_frame_free(&decoded);
    if (!packet) drainPipeline();
}

void Player::takePicture(AVFrame* decoded) {
    // Picture 50 at 0.04 seconds each lies at 2 seconds, which is 180000 in units of 1/90000.
    // seekToRawPicture() sets the count anew.
    if (untimed_)
        decoded->pts = std::llround(double(nextPicture_++) * frameSeconds_ /
                                    av_q2d(format_->streams[videoStream_]->time_base));
    else
        decoded->pts = decoded->best_effort_timestamp;
    // The test below allows half a picture for rounding: with a target of 10 and 0.04 seconds a
    // picture, those before 9.98 are dropped. A picture without a time (-1) passes.
    const double seconds = secondsOf(decoded->pts, videoStream_);
    // Seeking lands on the key picture before the target; the pictures up to the target are
    // decoded but not shown, so the first one shown is the target's own.
    if (dropBefore_ >= 0 && seconds >= 0 && seconds < dropBefore_ - frameSeconds_ / 2) return;
    // Size and format are taken from a decoded picture, so the pipeline is set up at the first one
    // kept, and again after each successful seek. If that fails, the next picture tries again.
    if (!pipelineReady_) {
        std::string error;
        if (!pipeline_.configure(*format_->streams[videoStream_], *decoded, options_.scaleWidth,
                                 options_.scaleHeight, options_.deinterlace, error)) {
            // Said once; the sound plays on.
            if (!pictureFailed_) std::fprintf(stderr, "QVPlayer: %s\n", error.c_str());
            pictureFailed_ = true;
            return;
        }
        pipelineReady_ = true;
        // Tried once in the player's life, even if it fails; later set-ups of the pipeline keep
        // the same run.
        if (!handoverTried_) startHandover();
    }
    pipeline_.push(decoded);
    drainPipeline();
}

// The pipeline may hold pictures back or give several for one, so it is emptied until it has no
// more. pictures_ owns the frames pulled.
void Player::drainPipeline() {
    if (!pipelineReady_) return;
    for (;;) {
        AVFrame* picture = av_frame_alloc();
        if (!pipeline_.pull(picture)) {
            av_frame_free(&picture);
            return;
        }
        pictures_.push_back(picture);
    }
}

// Needs the shape of a configured pipeline. The caller ignores a failure: pictures are still
// timed, and kept for screenshots.
bool Player::startHandover() {
    handoverTried_ = true;
    if (options_.handoverName.empty()) return false;
    std::string error;
    const PictureShape& shape = pipeline_.shape();
    if (!handover_.start(options_.handoverName, shape.width, shape.height, shape.aspectTimes100, shape.bt709, error)) {
        std::fprintf(stderr, "QVPlayer: no pictures are handed over: %s\n", error.c_str());
        return false;
    }
    return true;
}

void Player::decodeAudio(const AVPacket* packet) {
    if (avcodec_send_packet(audio_, packet) < 0 && packet) return;
    AVFrame* decoded = av_frame_alloc();
    std::vector<std::int16_t> samples;
    while (avcodec_receive_frame(audio_, decoded) >= 0) {
        const double seconds = secondsOf(decoded->best_effort_timestamp, audioStream_);
        // The furthest end of sound decoded so far. Without a sound device it limits the reading
        // in wantsMore() and marks the end in finished().
        if (decoded->sample_rate > 0)
            soundEnd_ = std::max(soundEnd_, seconds + double(decoded->nb_samples) / decoded->sample_rate);
        // Leaving early without an unref loses nothing, because avcodec_receive_frame() clears the
        // frame before it fills it.
        if (!soundOn_ || !resampler_) continue;
        // An upper bound that includes samples still held in the resampler, so the buffer is large
        // enough for the conversion.
        const int most = swr_get_out_samples(resampler_, decoded->nb_samples);
        if (most <= 0) continue;
        samples.resize(std::size_t(most) * AudioOutput::kChannels);
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data());
        const int made = swr_convert(resampler_, &out, most, const_cast<const std::uint8_t**>(decoded->extended_data),
                                     decoded->nb_samples);
        // The resampler holds a few samples back; the first one it gives is that much earlier.
        const double delay = double(swr_get_delay(resampler_, AudioOutput::kSampleRate)) / AudioOutput::kSampleRate;
        // The start is counted back from the end of the input: a frame at 10.000 lasting 0.020,
        // with 0.020 given out and 0.001 held back, starts at 9.999. Sound without a timestamp
        // (-1) is not pushed, while the small tolerance keeps a start rounded just below zero.
        if (made > 0 && seconds >= -1e-6) sound_.push(samples.data(), made, seconds + double(decoded->nb_samples) / decoded->sample_rate - double(made) / AudioOutput::kSampleRate - delay);
        av_frame_unref(decoded);
    }
    av_frame_free(&decoded);
}

// Must be called with a picture in the queue.
void Player::present() {
    AVFrame* picture = pictures_.front();
    pictures_.pop_front();
    shownSeconds_ = secondsOf(picture->pts, videoStream_);
    // The shared memory was sized at the start of the hand-over, so a picture of another size is
    // not written to it.
    if (handover_.isStarted() && handover_.frame() && picture->width == handover_.width() &&
        picture->height == handover_.height()) {
        VideoPipeline::pack(*picture, handover_.frame(), handover_.pixelFormat() == handover::kPixelFormat2VUY);
        handover_.render();
    }
    av_frame_free(&shown_);
    // shown_ takes over the frame and keeps it for a screenshot until the next picture comes.
    shown_ = picture;
    ++shownPictures_;
    // The picture a seek asked for is now shown, so dropping ends and run() may skip late pictures
    // again.
    dropBefore_ = -1;
    if (!started_) {
        started_ = true;
        say("Starting playback...");
    }
}

// Used when a pause follows a seek before its picture was shown: it decodes up to that picture, so
// the paused player does not stay on the old one.
void Player::showSoughtPicture() {
    // Decoded from the key picture before the place sought; the clock stands where it was set.
    while (video_ && pictures_.empty() && readMore()) {
    }
    // The input ended without a picture. Clearing the target keeps run() from searching again in
    // each paused round.
    if (pictures_.empty())
        dropBefore_ = -1;
    else
        present();
}

// Takes AV_TIME_BASE units, as stream -1 asks for. The target is also the upper limit, so the
// first call may not land after it; the older call is tried if that one fails.
bool Player::seekTo(std::int64_t timestamp) {
    return avformat_seek_file(format_, -1, INT64_MIN, timestamp, timestamp, 0) >= 0 ||
           av_seek_frame(format_, -1, timestamp, AVSEEK_FLAG_BACKWARD) >= 0;
}

// Reads packets and so moves the place in the file, which is why seekToKeyPictureBefore() seeks
// again afterwards. Gives AV_NOPTS_VALUE if no key picture with a time comes before the end, an
// error or the packet limit.
std::int64_t Player::firstKeyPictureRead(std::int64_t* position) {
    constexpr int kPacketLimit = 100000;
    std::int64_t key = AV_NOPTS_VALUE;
    AVPacket* packet = av_packet_alloc();
    for (int read = 0; packet && key == AV_NOPTS_VALUE && read < kPacketLimit; ++read) {
        if (av_read_frame(format_, packet) < 0) break;
        // A program stream tells the position of the first picture of a pack only.
        if (position && packet->pos >= 0) *position = packet->pos;
        if (packet->stream_index == videoStream_ && (packet->flags & AV_PKT_FLAG_KEY)) {
            // A DVD's key pictures may carry a decoding time only.
            const std::int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (time != AV_NOPTS_VALUE)
                key = av_rescale_q(time, format_->streams[videoStream_]->time_base, AV_TIME_BASE_Q);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return key;
}

bool Player::seekToKeyPictureBefore(std::int64_t timestamp) {
    // A transport or program stream is sought by its timestamps to any packet, not to a key
    // picture: decoded from there, the picture would start at the next key picture, which may
    // come seconds after the place sought. Such a seek steps back until the first key picture read
    // lies at or before the place.
    const bool seeksToAnyPacket = format_->iformat && (format_->iformat->flags & AVFMT_TS_DISCONT);
    const std::int64_t first = std::llround(startTime_ * AV_TIME_BASE);
    std::int64_t from = timestamp;
    // The steps are measured from the target and double: for 60 seconds it tries 60, 58, 56, 52
    // and 44. As from does not go below first, the loop ends.
    for (std::int64_t back = 2 * AV_TIME_BASE;; back *= 2) {
        if (!seekTo(from)) return false;
        // Without a picture, or in formats not marked as having timestamp jumps, one seek is
        // enough.
        if (!video_ || !seeksToAnyPacket) return true;
        const std::int64_t key = firstKeyPictureRead();
        // The trial read has moved on past the key picture, so the same seek is made again.
        if (key != AV_NOPTS_VALUE && key <= timestamp) return seekTo(from);
        // Sought to the first timestamp, such a stream may land past its first key picture, whose
        // decoding starts before it: the file is read from its first byte.
        if (from <= first) return av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) >= 0 || seekTo(first);
        from = std::max(first, timestamp - back);
    }
}

// A target of 10 seconds at 0.04 a picture is picture 250. If the key picture before it is 240,
// counting resumes at 240 and takePicture() drops those up to 249.
bool Player::seekToRawPicture(double target) {
    const RawStreamIndex::Key key =
        rawIndex_.keyAtOrBefore(format_, videoStream_, std::llround(target / frameSeconds_));
    nextPicture_ = key.picture;
    return av_seek_frame(format_, videoStream_, key.position, AVSEEK_FLAG_BYTE) >= 0;
}

void Player::seek(double target) {
    // Held to the start of the last picture, so that one is left to show: a length of 100 with
    // 0.04 seconds a picture gives 99.96. The inner maximum covers files shorter than one picture.
    if (length_ > 0) target = std::min(target, std::max(0.0, length_ - frameSeconds_));
    target = std::max(0.0, target);
    // Back to the file's own time, the reverse of secondsOf().
    const std::int64_t timestamp = std::llround((target + startTime_) * AV_TIME_BASE);
    auto keyRead = [this](std::int64_t& position) { return firstKeyPictureRead(&position); };
    bool sought = false;
    if (untimed_)
        sought = seekToRawPicture(target);
    else if (clock_.jumps())
        sought = video_ ? clock_.seek(timestamp, keyRead) : clock_.seek(timestamp, nullptr);
    else
        sought = seekToKeyPictureBefore(timestamp);
    // The queued pictures, the queued sound and the clock stay as they were.
    if (!sought) return;
    // Flushing discards pictures of the old place and ends draining, without which a loop after
    // the end of the input could not decode again.
    if (video_) avcodec_flush_buffers(video_);
    if (audio_) avcodec_flush_buffers(audio_);
    // Initialising again discards the samples held from the old place.
    if (resampler_) swr_init(resampler_);
    // The loop frees through a copy of each pointer, so the list still holds the old values and
    // must be cleared next.
    for (AVFrame* picture : pictures_) av_frame_free(&picture);
    pictures_.clear();
    // The deinterlacer keeps pictures of the old place; it starts anew.
    pipelineReady_ = false;
    endOfInput_ = false;
    dropBefore_ = target;
    // Lets the status line give the new place before its picture is decoded.
    shownSeconds_ = target;
    sound_.reset(target);
    // decodeAudio() only raises this value. After a jump back the old, later end would keep
    // wantsMore() from reading when sound plays alone without a device.
    soundEnd_ = target;
    // A seek resumes a paused player.
    setPaused(false);
}

// A call that changes nothing returns early, so ID_PAUSED is said once for each pause; resuming
// prints nothing.
void Player::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    sound_.setPaused(paused);
    if (paused) say("ID_PAUSED");
}

void Player::follow(const SlaveCommand& command) {
    switch (command.kind) {
    case SlaveCommand::Kind::Pause:
        setPaused(!paused_);
        break;
    case SlaveCommand::Kind::Quit:
        quit_ = true;
        break;
    case SlaveCommand::Kind::Seek:
        // A relative seek counts from the sound clock: -10 at 65 seconds goes to 55. seek() brings
        // results outside the file back into range.
        seek(command.absolute ? command.value : sound_.position() + command.value);
        break;
    case SlaveCommand::Kind::Screenshot:
        if (options_.screenshots && shown_) {
            std::string error;
            const std::string name = saveScreenshot(*shown_, error);
            if (name.empty())
                std::fprintf(stderr, "QVPlayer: no screenshot: %s\n", error.c_str());
            else
                say("*** screenshot '" + name + "' ***");
        }
        break;
    case SlaveCommand::Kind::Volume:
        volume_ = std::clamp(command.value, 0.0, 100.0);
        sound_.setVolume(volume_);
        // Setting the volume resumes a paused player, as a seek does; muting and screenshots do
        // not.
        setPaused(false);
        break;
    case SlaveCommand::Kind::Mute:
        mute_ = command.value != 0;
        sound_.setMute(mute_);
        break;
    }
}

// Also serves as the pause between rounds of the loop: it waits up to the given time but returns
// early when a command arrives.
void Player::readCommands(int waitMilliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (!inputOpen_) {
        // With no input left to watch, poll() on nothing is a plain wait, which keeps the loop
        // from spinning.
        if (waitMilliseconds > 0) ::poll(nullptr, 0, waitMilliseconds);
        return;
    }
    if (::poll(&input, 1, waitMilliseconds) <= 0) return;
    char bytes[4096];
    const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof(bytes));
    if (got <= 0) {
        if (got < 0 && errno == EINTR) return;
        // Standard input closed: the player plays on, as it would without -slave.
        inputOpen_ = false;
        return;
    }
    // One read may end in the middle of a line, so the bytes are collected and taken out by whole
    // lines.
    input_.add(bytes, std::size_t(got));
    std::string line;
    // Lines that follow a quit are not carried out.
    while (!quit_ && input_.nextLine(line))
        for (const SlaveCommand& command : parseSlaveLine(line)) follow(command);
}

void Player::printStatus() {
    const double position = sound_.position();
    // Sound alone has no picture time; using the position for both makes the A-V difference zero.
    const double picture = video_ ? shownSeconds_ : position;
    const int cache = cache_ ? cache_->fillPercent() : 100;
    // A sound position of 12.34 and a picture at 12.30 give an A-V of 0.040. The constant zeros
    // fill columns for which nothing is measured here.
    say(formatted("A:%7.1f V:%7.1f A-V:%7.3f ct:%7.3f %4d/%4d %2d%% %2d%% %4.1f%% %d %d %d%%", position, picture,
                  position - picture, 0.0, shownPictures_, decodedPictures_, 0, 0, 0.0, 0, 0, cache));
}

// The order of the tests matters: the upper limit on pictures comes before any need for more, and
// too few pictures count before the state of the sound.
bool Player::wantsMore() const {
    if (endOfInput_) return false;
    if (pictures_.size() >= kPicturesMost) return false;
    if (video_ && pictures_.size() < kPicturesAhead) return true;
    // Sound alone without a device is kept on the clock by reading only as far as it.
    if (!video_ && !soundOn_) return soundEnd_ < sound_.position() + kSoundAhead;
    // With a picture but no sound device this is false, so the picture queue alone decides.
    return soundOn_ && sound_.queuedSeconds() < kSoundAhead;
}

bool Player::finished() const {
    if (!endOfInput_ || !pictures_.empty()) return false;
    // A remainder under 20 milliseconds counts as played out.
    if (soundOn_) return sound_.queuedSeconds() < 0.02;
    // Without a device, a file with a picture ends when its last picture has gone, and sound alone
    // when the clock reaches its end.
    return video_ || sound_.position() >= soundEnd_;
}

// Returns 1 if the input could not be opened or a read failed on the way, otherwise 0, also after
// a quit or a stop request.
int Player::run(const std::atomic<bool>& stopRequested) {
    std::string error;
    if (!openInput(error) || !openDecoders(error)) {
        // A scrambled pack reaches libavformat as a plain read error, so its message is replaced
        // by the real cause.
        if (dvd_ && dvd_->scrambled()) error = "The DVD is encrypted and cannot be played.";
        say("QVPlayer: " + error);
        std::fprintf(stderr, "QVPlayer: %s\n", error.c_str());
        return 1;
    }
    printIdentity();
    sound_.reset(0);
    if (options_.startSeconds > 0) seek(options_.startSeconds);
    // Some picture and sound first, so that both begin together.
    while (!stopRequested && ((video_ && pictures_.empty()) || wantsMore()) && readMore()) {
    }
    // The output is set going only after the queues have been filled.
    sound_.setPaused(false);
    if (!video_) {
        // Sound alone starts with its first sample.
        started_ = true;
        say("Starting playback...");
    }
    double lastStatus = 0;
    while (!quit_ && !stopRequested && !outputGone_) {
        readCommands(0);
        if (quit_ || stopRequested) break;
        // While paused, nothing is read ahead and no status is printed. The wait of 50
        // milliseconds bounds how late a stop request is noticed.
        if (paused_) {
            if (dropBefore_ >= 0) showSoughtPicture();
            readCommands(50);
            continue;
        }
        while (wantsMore() && readMore()) {
        }
        if (finished()) {
            if (readFailed_) {
                // On standard output too: the drivers tell the user what went wrong.
                const std::string message = options_.input + " could not be read to its end.";
                say("QVPlayer: " + message);
                std::fprintf(stderr, "QVPlayer: %s\n", message.c_str());
                break;
            }
            // The count includes the pass just ended: 3 goes to 2, then 1, and stops after the
            // third pass. A value of zero or less repeats without end.
            if (loopsLeft_ == 1) break;
            if (loopsLeft_ > 1) --loopsLeft_;
            seek(options_.startSeconds);
            continue;
        }
        int wait = 10;
        if (!pictures_.empty()) {
            // At position 10 with 0.04 seconds a picture, the front one is skipped if the next
            // lies before 9.92. The last picture in the queue is kept, so there is something to
            // show.
            const double position = sound_.position();
            // A picture far behind the clock is skipped when the next one is late as well; but for
            // the one a seek asked for, which the clock ran past while the pictures before it were
            // decoded.
            while (dropBefore_ < 0 && pictures_.size() > 1 &&
                   secondsOf(pictures_[1]->pts, videoStream_) < position - 2 * frameSeconds_) {
                av_frame_free(&pictures_.front());
                pictures_.pop_front();
            }
            const double due = secondsOf(pictures_.front()->pts, videoStream_);
            // A millisecond of tolerance avoids another round for a picture that is all but due.
            // After presenting, the loop goes on without waiting, so several due pictures follow
            // at once.
            if (due <= position + 0.001) {
                present();
                wait = 0;
            } else {
                // Rounded down to whole milliseconds, 4.5 becomes 4, so the player wakes a little
                // early rather than late. At most 10 keeps the reading ahead and the status going.
                wait = std::clamp(int((due - position) * 1000), 0, 10);
            }
        }
        if (now() - lastStatus >= kStatusInterval && started_) {
            lastStatus = now();
            printStatus();
        }
        if (wait > 0) readCommands(wait);
    }
    handover_.stop();
    return readFailed_ ? 1 : 0;
}

}  // namespace qvplayer
