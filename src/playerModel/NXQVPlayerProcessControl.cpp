/*
 * Runs one player process per playback and turns its output, its pictures and its exit into driver
 * state and notifications. A start resets that state, opens a new receiver, then launches the
 * process with the receiver's connection name among its arguments. From then on output lines
 * update position, pause and length, while commands go back as text. The receiver's end and a
 * failed launch lead to endRun(), and so does the process's exit, which then starts the next
 * queued node. runEnded_ makes sure the clean-up is done once for each run.
 */
#include "playerModel/NXQVPlayerProcessControl.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNMediaFormat.h"
#include "Utilities/DNSetting.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNFileNode.h"
#include "model/NXBasicMediaNode.h"
#include "model/NXQVPlayerPlaybackProtocol.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/FullScreenMode.h"
#include "platform/kit/Screen.h"
#include "platform/kit/VideoView.h"
#include "playerModel/QVPlayerPictureFit.h"
#include "playerModel/QVPlayerProcess.h"
#include "shared/frameHandover/FrameHandover.h"

namespace {

constexpr const char* kVolumeKey = "qvplayer_volumes";
constexpr const char* kConnectionBase = "NXQVPlayerBufferName";
constexpr const char* kMissingPlayer = "The player program is missing or cannot be started.";

}  // namespace

NXQVPlayerProcessControl::NXQVPlayerProcessControl() {
    auto view = std::make_shared<NXQVPlayerView>();
    view->setDelegate(this);
    // qvplayerView() casts playbackView_ without a check, so this must remain an NXQVPlayerView.
    playbackView_ = view;
    videoView_ = std::make_shared<platform::VideoView>();
    videoView_->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    playbackView_->addSubview(videoView_);
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // With no stored volume, 100 is used and stored; a stored negative one is read as 0.
    if (defaults.objectForKey(kVolumeKey).isNull()) {
        volume_ = 100;
        defaults.setDouble(100, kVolumeKey);
    } else {
        volume_ = std::max(0.0, defaults.doubleForKey(kVolumeKey));
    }
}

// Full screen is left first, while the view still has its delegate. The view is shared and may
// outlive the driver, so its plain pointer back is cleared. The process callbacks hold weak
// references, which no longer lock here, so an exit during the wait starts nothing from the queue.
NXQVPlayerProcessControl::~NXQVPlayerProcessControl() {
    exitFullScreenMode();
    qvplayerView()->setDelegate(nullptr);
    terminatePlayers();
    if (render_) render_->terminateConnection();
}

std::string NXQVPlayerProcessControl::playerPath() const { return QVPlayerProgramPath(); }

// Asked of the file system on every call, so a player program that appears or goes away is noticed
// without a restart.
bool NXQVPlayerProcessControl::canPlay() const { return ::access(playerPath().c_str(), X_OK) == 0; }

int NXQVPlayerProcessControl::playerProcessIdentifier() const {
    return myTask_ ? myTask_->processIdentifier() : 0;
}

void NXQVPlayerProcessControl::post(const char* name) {
    platform::NotificationCenter::defaultCenter().post(name, this);
}

// Prepares the node's state, then starts the player with the node's own arguments. A null node, or
// one that gives no playback parameters, is ignored and leaves the current node marked as playing.
void NXQVPlayerProcessControl::startPlaybackWithNode(const std::shared_ptr<NXBasicMediaNode>& given) {
    videoAspect_ = {-1, -1};
    std::shared_ptr<NXBasicMediaNode> node = given;
    // A title is played through its parent, so the parent is the node that gets marked and
    // supplies the aspect and arguments.
    if (std::dynamic_pointer_cast<DNDVDTitle>(node)) node = node->parent();
    if (auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node)) {
        const DNSize aspect = dvd->aspectOfSelectedVideoTrack();
        // Both sides must be positive, because qvplayerWillStart() divides by the height.
        // Otherwise -1 stays and means that the picture's own width is used.
        if (aspect.width > 0 && aspect.height > 0) videoAspect_ = {aspect.width, aspect.height};
    }
    auto playable = std::dynamic_pointer_cast<NXQVPlayerPlaybackProtocol>(node);
    if (!node || !playable) return;
    if (currentPBNode_) currentPBNode_->setIsPlaying(false);
    currentPBNode_ = node;
    currentPBNode_->setIsPlaying(true);
    // The length the list shows: the player finds none in a file whose container records none (a
    // browser's live WebM), and a guess in a raw camera stream.
    if (auto file = std::dynamic_pointer_cast<DNFileNode>(node); file && typeid(*node) == typeid(DNFileNode))
        videoDuration_ = file->lengthSeconds();
    // Only a node that is exactly a DNFileNode has set the length above; for derived classes
    // videoDuration_ keeps what it held.
    startPlaybackWithParams(playable->NXQVPlayerPlaybackParameters());
}

void NXQVPlayerProcessControl::appendPlaybackItem(const std::shared_ptr<NXBasicMediaNode>& node) {
    if (node) queue_.push_back(node);
}

void NXQVPlayerProcessControl::startPlaybackWithParams(const std::vector<std::string>& parameters) {
    if (myTask_ && myTask_->isRunning()) {
        if (!runEnded_) {
            // Its end starts what is queued.
            myTask_->terminate();
            return;
        }
        // A player whose run has ended is only closing down: it must not swallow this start.
        terminatePlayers();
        myTask_.reset();
    }
    // The state is reset before the launch. runEnded_ above all must be false by then, or endRun()
    // would return at once when the launch fails.
    isBegined_ = true;
    isPaused_ = false;
    isStarted_ = false;
    runEnded_ = false;
    currentPlaybackTime_ = 0;
    failure_.clear();
    lastError_.clear();

    // A receiver of its own for every start, so nothing of an earlier player reaches this run.
    if (render_) render_->terminateConnection();
    // Made before the arguments are put together, since the player is told this receiver's
    // connection name. The receiver is also what later callbacks are compared with.
    render_ = QVPlayerVideoRenderer::initWithView(videoView_, QVPlayerVideoRenderer::uniqueConnectionName(kConnectionBase),
                                                  this);
    if (!render_->isListening()) DNLog("-->The preview receives no pictures: %s", render_->error().c_str());
    // Without a current node the cast gives null and the YUVS format is chosen.
    const auto* facts = dynamic_cast<const DNMediaFormatFacts*>(currentPBNode_.get());
    render_->setPixFormat(facts && DNHas2vuyVideoTrack(facts) ? handover::kPixelFormat2VUY : handover::kPixelFormatYUVS);

    workingFolder_ = DNSetting::shareSetting()->appSetting()->snapshotDirectory();
    if (!workingFolder_.empty()) platform::FileManager::createDirectory(workingFolder_);
    std::vector<std::string> arguments = parameters;
    // The list ends with "-vo" because the next argument added is its value; anything put between
    // them would be taken for the video output.
    for (const char* word : {"-osdlevel", "0", "-ao", "coreaudio", "-vf", "screenshot", "-vo"}) arguments.emplace_back(word);
    arguments.push_back("corevideo:shared_buffer:buffer_name=\"" + render_->connectionName() + "\"");
    arguments.emplace_back("-volume");
    arguments.push_back(QVPlayerNumber("%.2f", std::min(volume_, 100.0)));

    // The callbacks may come after the driver is gone, so they hold it weakly. This needs the
    // driver to be owned by a shared_ptr; otherwise the weak pointer is empty and output and exit
    // are dropped.
    std::weak_ptr<NXQVPlayerProcessControl> weak = weak_from_this();
    myTask_ = std::make_unique<QVPlayerProcess>(
        [weak](const std::string& line) {
            if (auto self = weak.lock()) self->readOutputLine(line);
        },
        [weak](int status, bool exited) {
            if (auto self = weak.lock()) self->qvplayerTerminated(status, exited);
        });
    if (!myTask_->launch(playerPath(), arguments, workingFolder_)) {
        DNLog("-->The player cannot start: %s", myTask_->launchError().c_str());
        // The reason is set before endRun(), so it is there when the end notification is handled.
        lastError_ = kMissingPlayer;
        myTask_.reset();
        endRun();
        return;
    }
}

void NXQVPlayerProcessControl::sendToQVPlayersInput(const std::string& command) {
    if (myTask_) myTask_->send(command);
}

// Only asks the player to quit. runEnded_ stays false, so the process's exit still goes through
// endRun() and announces the end.
void NXQVPlayerProcessControl::stopPlay() {
    sendToQVPlayersInput("quit\n");
    isStarted_ = false;
    isBegined_ = false;
}

void NXQVPlayerProcessControl::pauseOrContinue() { sendToQVPlayersInput("pause\n"); }

void NXQVPlayerProcessControl::seekToDuration(double seconds) {
    // A seek resumes a paused player: one paused stays paused, showing the place sought.
    const std::string command = QVPlayerNumber("seek %.1f 2\n", seconds);
    sendToQVPlayersInput(isPaused_ ? command + " pause\n" : command);
    // The player tells its position only while it plays; until then it is where it was sent.
    if (myTask_) currentPlaybackTime_ = seconds;
}

// Sends a distance rather than a place, so currentPlaybackTime_ is left for the next status line
// to correct.
void NXQVPlayerProcessControl::skipSeconds(double seconds) { sendToQVPlayersInput(QVPlayerNumber("seek %.1f 0\n", seconds)); }

// Sends mute and volume together. While muted the volume is held back, and unmuting sends it. A
// volume_ of 130 stays 130 here but goes out as 100.00. The notification is posted even when no
// player runs.
void NXQVPlayerProcessControl::sendVolume() {
    std::string commands = isMute_ ? "set_property mute 1\n" : "set_property mute 0\n";
    // The player takes 0 to 100; the slider's own value may go beyond.
    if (!isMute_) commands += QVPlayerNumber("set_property volume %.2f\n", std::min(volume_, 100.0));
    // The volume resumes a paused player too: one paused stays paused.
    sendToQVPlayersInput(isPaused_ ? commands + " pause\n" : commands);
    post(NXQVPlayerControlDidVolumeChanged);
}

void NXQVPlayerProcessControl::setMute(bool mute) {
    isMute_ = mute;
    sendVolume();
}

void NXQVPlayerProcessControl::setVideoVolume(double volume) {
    // The base class stores the volume and turns a negative one into 0 before it is sent.
    NXQVPlayerControl::setVideoVolume(volume);
    sendVolume();
}

void NXQVPlayerProcessControl::louderSpeaker() {
    volume_ = std::min(volume_ + 5, 100.0);
    sendVolume();
}

void NXQVPlayerProcessControl::lowerSpeaker() {
    volume_ = std::max(volume_ - 5, 0.0);
    sendVolume();
}

void NXQVPlayerProcessControl::getSnapshotAtCurrentTime() { sendToQVPlayersInput("screenshot 0\n"); }

std::string NXQVPlayerProcessControl::snapshotSavePath() const {
    return myTask_ && myTask_->isRunning() ? workingFolder_ : std::string();
}

void NXQVPlayerProcessControl::terminatePlayers() {
    if (myTask_) myTask_->terminateAndWait();
}

// One chunk may hold several lines, handled in order, so a pause and a later status line in the
// same chunk both take effect.
void NXQVPlayerProcessControl::readOutputLine(const std::string& chunk) {
    for (const std::string& line : QVPlayerOutputLines(chunk)) {
        const QVPlayerOutputLine read = QVPlayerReadOutputLine(line);
        switch (read.kind) {
        case QVPlayerOutputLine::Kind::Status:
            currentPlaybackTime_ = read.position;
            // A status line means the player is playing again, so it is also what ends the paused
            // state; pauseOrContinue() itself changes no flag.
            if (isPaused_) {
                isPaused_ = false;
                post(NXQVPlayerControlPlaybackStatusChanged);
            }
            break;
        case QVPlayerOutputLine::Kind::Paused:
            isPaused_ = true;
            post(NXQVPlayerControlPlaybackStatusChanged);
            break;
        case QVPlayerOutputLine::Kind::Length: {
            // The length the owner knows wins; the player's fills in only where none is known.
            if (videoDuration_ < 0.01) videoDuration_ = std::atof(read.text.c_str());
            // Posted a moment later, also when the owner's length was kept. The weak pointer drops
            // the notice if the driver is gone by then.
            std::weak_ptr<NXQVPlayerProcessControl> weak = weak_from_this();
            platform::RunLoop::main().performAfterDelay(0.1, [weak] {
                if (auto self = weak.lock()) self->post(NXQVPlayerControlPlaybackDurationAvailable);
            });
            break;
        }
        case QVPlayerOutputLine::Kind::Started:
            isStarted_ = true;
            post(NXQVPlayerControlPlaybackDidStart);
            break;
        case QVPlayerOutputLine::Kind::Failure:
            // Only remembered here. qvplayerTerminated() makes it the error if the player then
            // exits with a status other than 0; a later failure line replaces it.
            failure_ = read.text;
            break;
        case QVPlayerOutputLine::Kind::VideoWidth:
        case QVPlayerOutputLine::Kind::VideoHeight:
        case QVPlayerOutputLine::Kind::Other:
            break;
        }
    }
}

void NXQVPlayerProcessControl::adjust(const platform::Rect& rect) {
    if (isFullScreen_) {
        // Where the view goes back to.
        previousPlaybackRect_ = rect;
        lastAdjust_ = rect;
        return;
    }
    // Tested here as well as in the base class, so a repeated rectangle does not fit the picture
    // again either.
    if (lastAdjust_ && *lastAdjust_ == rect) return;
    NXQVPlayerControl::adjust(rect);
    videoView_->setFrame(platform::Rect(0, 0, rect.size.width, rect.size.height));
    adjustResolution(0);
}

// The mode is not read: callers size videoView_ first, and its bounds already tell whether the
// control bar takes room.
void NXQVPlayerProcessControl::adjustResolution(unsigned) {
    if (!render_) return;
    const platform::Rect picture = QVPlayerFittedPicture(videoWidth_, videoHeight_, videoView_->bounds());
    render_->boundsDidChangeTo(picture, videoView_->bounds());
}

void NXQVPlayerProcessControl::qvplayerWillStart(QVPlayerVideoRenderer* renderer) {
    // News from a receiver that a later start has replaced is ignored.
    if (renderer != render_.get()) return;
    // The height comes first because the width may be worked out from it: a picture 576 high with
    // an aspect of 16 to 9 becomes 576 * 16 / 9 = 1024 wide.
    videoHeight_ = float(renderer->imageHeight());
    videoWidth_ = videoAspect_.width < 0 ? float(renderer->imageWidth())
                                         : videoHeight_ * videoAspect_.width / videoAspect_.height;
    adjustResolution(0);
    post(NXQVPlayerControlPlaybackWillStart);
}

void NXQVPlayerProcessControl::qvplayerDidEnded(QVPlayerVideoRenderer* renderer) {
    if (renderer == render_.get()) endRun();
}

void NXQVPlayerProcessControl::qvplayerDidFail(QVPlayerVideoRenderer* renderer, const std::string& reason) {
    if (renderer != render_.get()) return;
    DNLog("-->The player broke the picture hand-over: %s", reason.c_str());
    lastError_ = reason;
    // Its end ends the run; one that ignores the request is killed.
    if (myTask_) myTask_->terminateAndWait();
}

void NXQVPlayerProcessControl::endRun() {
    // The receiver's end and the process's end both come here; the run ends once.
    if (runEnded_) return;
    // Set before the steps below, which post a notification, so a call coming back in from a
    // listener returns at once.
    runEnded_ = true;
    exitFullScreenMode();
    currentPlaybackTime_ = 0;
    videoDuration_ = 0;
    isPaused_ = false;
    isStarted_ = false;
    isBegined_ = false;
    std::weak_ptr<NXQVPlayerProcessControl> weak = weak_from_this();
    platform::RunLoop::main().perform([weak] {
        if (auto self = weak.lock()) self->post(NXQVPlayerControlPlaybackDidEnd);
    });
    if (currentPBNode_) currentPBNode_->setIsPlaying(false);
    currentPBNode_.reset();
}

void NXQVPlayerProcessControl::qvplayerTerminated(int status, bool exited) {
    // Tested before endRun(), which sets runEnded_. A reason already set by qvplayerDidFail() is
    // kept, and an exit after the run has ended is no error.
    if (exited && status != 0 && !runEnded_ && lastError_.empty()) {
        lastError_ = failure_.empty() ? "The player stopped before the end." : failure_;
        DNLog("-->The player ended with %d: %s", status, lastError_.c_str());
    }
    // The finished process is dropped before the queue is looked at, so the next start finds no
    // running player and really launches.
    myTask_.reset();
    if (render_) render_->terminateConnection();
    endRun();
    if (!queue_.empty()) {
        auto next = queue_.front();
        queue_.pop_front();
        startPlaybackWithNode(next);
    }
}

void NXQVPlayerProcessControl::playbackVideoInFullScreenMode() {
    if (isFullScreen_ || !isBegined_) return;
    isFullScreen_ = true;
    // Taken before entering full screen, which changes the view's frame; exitFullScreenMode() puts
    // the view back here unless adjust() has given a newer place.
    previousPlaybackRect_ = playbackView_->frame();
    platform::FullScreenMode::enterFullScreenMode(playbackView_, platform::Screen::mainScreen());
    videoView_->setFrame(playbackView_->bounds());
    adjustResolution(0);
    if (render_) render_->redraw();
    qvplayerView()->hideCursor();
}

void NXQVPlayerProcessControl::exitFullScreenMode() {
    if (!isFullScreen_) return;
    isFullScreen_ = false;
    qvplayerView()->exitFullScreenModeAndClean();
    platform::FullScreenMode::exitFullScreenMode(*playbackView_);
    playbackView_->setFrame(previousPlaybackRect_);
    videoView_->setFrame(platform::Rect(0, 0, previousPlaybackRect_.size.width, previousPlaybackRect_.size.height));
    adjustResolution(0);
    if (render_) render_->redraw();
    post(NXQVPlayerControlWillExitFullScreenMode);
}

void NXQVPlayerProcessControl::fullScreenModeWillShowControlBar() {
    // Before the first frame the picture keeps the whole screen.
    if (!isStarted_) return;
    const platform::Rect whole = playbackView_->bounds();
    const double bar = NXQVPlayerView::kControlBarHeight;
    // The picture moves up by the bar's height and loses as much of its own, never going below 0.
    videoView_->setFrame(platform::Rect(0, bar, whole.size.width, std::max(0.0, whole.size.height - bar)));
    adjustResolution(1);
}

void NXQVPlayerProcessControl::fullScreenModeDidHiddenControlBar() {
    videoView_->setFrame(playbackView_->bounds());
    adjustResolution(0);
}
