#include "VideoEditor/NXViewRenderControl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Utilities/DNLogger.h"
#include "Utilities/DNMediaFormat.h"
#include "VideoEditor/NXEditMovieView.h"
#include "model/NXBasicMediaNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PixelImage.h"
#include "platform/kit/VideoView.h"
#include "playerModel/NXQVPlayerProcessControl.h"
#include "playerModel/QVPlayerOutputLine.h"
#include "playerModel/QVPlayerProcess.h"
#include "shared/frameHandover/FrameHandover.h"

namespace {

constexpr const char* kConnectionBase = "EDIT_VIDEO_BUFFER_NAME_1";
// The player's positions after a seek to the trim start may fall a frame short of it.
constexpr float kTrimWindowSlack = 0.5f;

}  // namespace

NXViewRenderControl::NXViewRenderControl() : frameSink_(std::make_shared<platform::VideoView>()) {}

NXViewRenderControl::~NXViewRenderControl() {
    terminatePlayer();
    if (videoEditRender_) videoEditRender_->terminateConnection();
}

std::string NXViewRenderControl::playerPath() const { return QVPlayerProgramPath(); }

bool NXViewRenderControl::isRunning() const { return myEditQVPlayerTask_ && myEditQVPlayerTask_->isRunning(); }

void NXViewRenderControl::auto_detect_video_format_with_node(const std::shared_ptr<NXBasicMediaNode>& node) {
    if (!videoEditRender_) {
        videoEditRender_ = QVPlayerVideoRenderer::initWithView(
            frameSink_, QVPlayerVideoRenderer::uniqueConnectionName(kConnectionBase), this);
        if (!videoEditRender_->isListening())
            DNLog("-->The editor's preview receives no pictures: %s", videoEditRender_->error().c_str());
    }
    const auto* facts = dynamic_cast<const DNMediaFormatFacts*>(node.get());
    videoEditRender_->setPixFormat(facts && DNHas2vuyVideoTrack(facts) ? handover::kPixelFormat2VUY
                                                                      : handover::kPixelFormatYUVS);
}

void NXViewRenderControl::setViewsStopped(bool stopped) {
    if (originalView_) originalView_->setMovieStop(stopped);
    if (effectView_) effectView_->setMovieStop(stopped);
}

void NXViewRenderControl::playVideoWidthParams(const std::vector<std::string>& parameters) {
    setViewsStopped(false);
    // The old player goes without its end being reported: this start replaces it.
    terminatePlayer();
    isStarted_ = true;
    isPaused_ = false;
    windowSeekPending_ = false;
    // The player starts at the trim start; a replaced player's last position is not this one's.
    currentPlaybackTime_ = leftLimitedTime_;
    ++startCount_;

    std::vector<std::string> arguments = parameters;
    for (const char* word : {"-osdlevel", "0", "-ao", "coreaudio", "-vf"}) arguments.emplace_back(word);
    arguments.push_back("scale=" + QVPlayerNumber("%.0f", scaleSize_.width) + ":" + QVPlayerNumber("%.0f", scaleSize_.height));
    arguments.emplace_back("-ss");
    arguments.push_back(QVPlayerNumber("%.0f", leftLimitedTime_));
    arguments.emplace_back("-vo");
    const std::string name = videoEditRender_ ? videoEditRender_->connectionName() : std::string();
    arguments.push_back("corevideo:buffer_name=\"" + name + "\"");
    arguments.emplace_back("-volume");
    arguments.push_back(QVPlayerNumber("%.2f", std::clamp(volumes_, 0.0f, 100.0f)));
    for (const char* word : {"-loop", "0"}) arguments.emplace_back(word);
    lastArguments_ = arguments;

    std::weak_ptr<NXViewRenderControl> weak = weak_from_this();
    // The player's lines and end reach this control on the main thread, and nothing of a player
    // that was replaced reaches it once its process object is gone.
    auto identity = std::make_shared<const QVPlayerProcess*>(nullptr);
    auto player = std::make_unique<QVPlayerProcess>(
        [weak](const std::string& line) {
            if (auto self = weak.lock()) self->readOutputC(line);
        },
        [weak, identity](int, bool) {
            if (auto self = weak.lock()) self->qvplayerTerminated(*identity);
        });
    *identity = player.get();
    myEditQVPlayerTask_ = std::move(player);
    if (!myEditQVPlayerTask_->launch(playerPath(), arguments, {})) {
        DNLog("-->The editor's player cannot start: %s", myEditQVPlayerTask_->launchError().c_str());
        const QVPlayerProcess* failed = myEditQVPlayerTask_.get();
        // Reported as an end, on the next pass, as a process that ended at once would be.
        platform::RunLoop::main().perform([weak, failed] {
            if (auto self = weak.lock()) self->qvplayerTerminated(failed);
        });
    }
}

void NXViewRenderControl::terminatePlayer() {
    if (!myEditQVPlayerTask_) return;
    myEditQVPlayerTask_->terminateAndWait();
    myEditQVPlayerTask_.reset();
}

void NXViewRenderControl::setLimitedLeftTime_LimitedRight(float left, float right) {
    leftLimitedTime_ = left;
    rightLimitedTime_ = right;
}

float NXViewRenderControl::currentPlaybackPercent() const {
    return duration_ > 0 ? currentPlaybackTime_ / duration_ * 100.0f : 0.0f;
}

float NXViewRenderControl::convertTimeToPercent(float seconds) const { return duration_ > 0 ? seconds / duration_ : 0.0f; }

void NXViewRenderControl::sendToQVPlayersInput(const std::string& command) {
    if (isRunning()) myEditQVPlayerTask_->send(command);
}

void NXViewRenderControl::setPlayerVolume(float volume) {
    volumes_ = volume;
    const std::string command = QVPlayerNumber("set_property volume %.2f\n", std::clamp(volume, 0.0f, 100.0f));
    sendToQVPlayersInput(isPaused_ ? command + " pause\n" : command);
}

void NXViewRenderControl::seekToDuration(double seconds) { sendToQVPlayersInput(QVPlayerNumber("seek %.1f 2\n", seconds)); }

void NXViewRenderControl::seekToDurationInPercent(float percent) {
    seekToDuration(duration_ * std::clamp(percent, 0.0f, 100.0f) / 100.0);
}

void NXViewRenderControl::skipSeconds(double seconds) {
    const std::string command = QVPlayerNumber("seek %.1f 0\n", seconds);
    sendToQVPlayersInput(isPaused_ ? command + " pause\n" : command);
}

void NXViewRenderControl::pauseOrContinue() { sendToQVPlayersInput("pause\n"); }

void NXViewRenderControl::stopPlay() {
    setViewsStopped(true);
    sendToQVPlayersInput("quit\n");
}

void NXViewRenderControl::keepWithinTrimWindow() {
    // The player loops over the whole source from where it started: with trimming on, playing past
    // the trim end (or before its start, which may have moved since) goes back to the trim start.
    if (!enableCrop_ || !(rightLimitedTime_ > leftLimitedTime_)) return;
    const bool outside = currentPlaybackTime_ >= rightLimitedTime_ || currentPlaybackTime_ < leftLimitedTime_ - kTrimWindowSlack;
    if (!outside) {
        windowSeekPending_ = false;
    } else if (!windowSeekPending_) {
        // Once: the positions of the old place go on arriving until the seek is done.
        windowSeekPending_ = true;
        seekToDuration(leftLimitedTime_);
    }
}

void NXViewRenderControl::readOutputC(const std::string& chunk) {
    for (const std::string& line : QVPlayerOutputLines(chunk)) {
        const QVPlayerOutputLine read = QVPlayerReadOutputLine(line);
        switch (read.kind) {
        case QVPlayerOutputLine::Kind::Status:
            currentPlaybackTime_ = float(read.position);
            keepWithinTrimWindow();
            if (isPaused_) {
                isPaused_ = false;
                if (videoControl_) videoControl_->videoContinus();
            }
            break;
        case QVPlayerOutputLine::Kind::Paused:
            isPaused_ = true;
            if (videoControl_) videoControl_->videoPaused();
            break;
        case QVPlayerOutputLine::Kind::Length:
            if (duration_ < 1) duration_ = std::max(0.0f, float(std::atof(read.text.c_str())));
            break;
        case QVPlayerOutputLine::Kind::VideoWidth:
            originalWidth_ = std::max(0, std::atoi(read.text.c_str()));
            break;
        case QVPlayerOutputLine::Kind::VideoHeight:
            originalHeight_ = std::max(0, std::atoi(read.text.c_str()));
            break;
        case QVPlayerOutputLine::Kind::Started:
            isStarted_ = true;
            if (videoControl_) videoControl_->videoStarted();
            break;
        case QVPlayerOutputLine::Kind::Failure:
        case QVPlayerOutputLine::Kind::Other:
            break;
        }
    }
}

void NXViewRenderControl::qvplayerWillStart(QVPlayerVideoRenderer* renderer) {
    if (renderer != videoEditRender_.get()) return;
    // The frames go to the views as they come (the views turn them and fit them into their
    // bounds), so the picture the editor works with is the frames' own size.
    videoWidth_ = int(renderer->imageWidth());
    videoHeight_ = int(renderer->imageHeight());
    if (videoControl_) videoControl_->videoWillStartAction(this);
}

void NXViewRenderControl::qvplayerDidShowFrame(QVPlayerVideoRenderer* renderer) {
    if (renderer != videoEditRender_.get() || !frameSink_->hasFrame()) return;
    // The views fit whatever size they get into their bounds, so the frame goes to them as it is.
    auto frame = std::make_shared<const platform::PixelImage>(platform::PixelImage::fromImage(frameSink_->currentPicture()));
    for (const auto& view : {originalView_, effectView_}) {
        if (!view || view->movieStop()) continue;
        view->setCurrentVideoFrame(frame);
        view->displayImage();
    }
}

void NXViewRenderControl::qvplayerDidFail(QVPlayerVideoRenderer* renderer, const std::string& reason) {
    if (renderer != videoEditRender_.get()) return;
    DNLog("-->The editor's player broke the picture hand-over: %s", reason.c_str());
    if (myEditQVPlayerTask_) myEditQVPlayerTask_->terminateAndWait();
}

void NXViewRenderControl::qvplayerTerminated(const QVPlayerProcess* task) {
    if (!myEditQVPlayerTask_ || myEditQVPlayerTask_.get() != task) return;
    myEditQVPlayerTask_.reset();
    isStarted_ = false;
    isPaused_ = false;
    currentPlaybackTime_ = 0;
    videoHeight_ = videoWidth_ = originalHeight_ = originalWidth_ = 0;
    // The next playback gets a receiver of its own, so nothing of this one reaches it.
    if (videoEditRender_) {
        videoEditRender_->terminateConnection();
        videoEditRender_.reset();
    }
    setViewsStopped(false);
    if (videoControl_) videoControl_->videoStopped();
}
