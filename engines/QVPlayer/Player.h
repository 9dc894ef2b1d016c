// One playback: opens the input, prints the ID lines, decodes sound and picture, keeps the
// picture on the sound's clock, hands the frames over, follows the commands of standard input
// and prints status lines about ten times a second. Main thread only (SDL plays the sound on
// its own thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "AudioOutput.h"
#include "ContinuousClock.h"
#include "HandoverClient.h"
#include "PlayerOptions.h"
#include "RawStreamIndex.h"
#include "SlaveCommand.h"
#include "VideoPipeline.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace qvplayer {

class DvdTitleInput;
class ReadAheadCache;

class Player {
public:
    explicit Player(PlayerOptions options);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Plays to the end, a quit or `stopRequested`; the exit status.
    int run(const std::atomic<bool>& stopRequested);

private:
    bool openInput(std::string& error);
    bool openDecoders(std::string& error);
    void printIdentity();
    // Reads and decodes one packet; false at the end of the input.
    bool readMore();
    void decodeVideo(const AVPacket* packet);
    void decodeAudio(const AVPacket* packet);
    void takePicture(AVFrame* decoded);
    void drainPipeline();
    bool startHandover();
    void present();
    // Paused after a seek: the picture at the place sought, shown once.
    void showSoughtPicture();
    void seek(double target);
    // The input sought to the timestamp (AV_TIME_BASE) or the nearest place before it.
    bool seekTo(std::int64_t timestamp);
    bool seekToKeyPictureBefore(std::int64_t timestamp);
    // A raw picture stream: to the key picture before the picture shown at `target`.
    bool seekToRawPicture(double target);
    // Reads on to the picture's first key picture: its time (AV_TIME_BASE), else AV_NOPTS_VALUE;
    // and its byte position, or the last one told before it.
    std::int64_t firstKeyPictureRead(std::int64_t* position = nullptr);
    void setPaused(bool paused);
    void readCommands(int waitMilliseconds);
    void follow(const SlaveCommand& command);
    void printStatus();
    bool say(const std::string& line);
    double secondsOf(std::int64_t timestamp, int streamIndex) const;
    bool wantsMore() const;
    bool finished() const;

    PlayerOptions options_;
    std::unique_ptr<DvdTitleInput> dvd_;
    std::unique_ptr<ReadAheadCache> cache_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    double startTime_ = 0;   // the input's first timestamp, which plays as 0
    ContinuousClock clock_;
    double length_ = 0;
    double frameSeconds_ = 0.04;
    // The picture carries no times (a raw stream): they are counted from the pictures decoded.
    bool untimed_ = false;
    std::int64_t nextPicture_ = 0;
    RawStreamIndex rawIndex_;

    VideoPipeline pipeline_;
    bool pipelineReady_ = false;
    bool pictureFailed_ = false;
    HandoverClient handover_;
    bool handoverTried_ = false;
    AudioOutput sound_;
    bool soundOn_ = false;

    std::deque<AVFrame*> pictures_;  // filtered, in presentation order
    AVFrame* shown_ = nullptr;       // the last picture presented, for screenshots
    double shownSeconds_ = 0;
    double soundEnd_ = 0;            // where the sound decoded so far ends
    double dropBefore_ = -1;         // after a seek: pictures before this are skipped
    bool endOfInput_ = false;
    bool readFailed_ = false;
    bool started_ = false;           // "Starting playback..." printed
    bool paused_ = false;
    bool quit_ = false;
    bool outputGone_ = false;
    int loopsLeft_ = 1;
    int decodedPictures_ = 0;
    int shownPictures_ = 0;
    double volume_ = 100;
    bool mute_ = false;
    LineCollector input_;
    bool inputOpen_ = false;
};

}  // namespace qvplayer
