/*
 * Runs one player process per playback and turns its printed lines into playback state. A start
 * builds a receiver for the pictures, passes its connection name to the player on the command
 * line, and launches the process with callbacks for output and end. Commands go the other way as
 * text lines to the player's input. readOutputC keeps position, length and cache state up to date,
 * and qvplayerTerminated is where a playback's state is taken down before the delegate hears of
 * the end.
 */
#include "playerModel/NXOVPlayerControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "Utilities/DNLogger.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/kit/VideoView.h"
#include "playerModel/QVPlayerOutputLine.h"
#include "playerModel/QVPlayerPictureFit.h"
#include "playerModel/QVPlayerProcess.h"

namespace {

constexpr const char* kConnectionBase = "ONLINE_VIDEO_BUFFER_NAME";
constexpr const char* kMissingPlayer = "The player program is missing or cannot be started.";

}  // namespace

NXOVPlayerControl::NXOVPlayerControl() : openGLView_(std::make_shared<platform::VideoView>()) {}

NXOVPlayerControl::~NXOVPlayerControl() {
    // Cleared first, so that nothing the shutdown sets off reaches the delegate. The process
    // callbacks can no longer lock their weak pointer at this point, so the receiver is ended here
    // and not through qvplayerTerminated.
    delegate_ = nullptr;
    if (myYTTask_) myYTTask_->terminateAndWait();
    if (OVRender_) OVRender_->terminateConnection();
}

std::string NXOVPlayerControl::playerPath() const {
    return QVPlayerProgramPath();
}

int NXOVPlayerControl::playerProcessIdentifier() const {
    return myYTTask_ ? myYTTask_->processIdentifier() : 0;
}

std::string NXOVPlayerControl::snapshotDirectory() const {
    return platform::StandardFolders::picturesFolder();
}

void NXOVPlayerControl::playOnlineVideoWidthAddress(const std::string& address) {
    startPlaybackWithParams({address});
}

void NXOVPlayerControl::startPlaybackWithParams(const std::vector<std::string>& parameters) {
    if (myYTTask_) {
        // Replaced, not ended: its end is not told, and its receiver goes with it.
        myYTTask_->terminateAndWait();
        myYTTask_.reset();
    }
    isStarted_ = true;
    isPaused_ = false;
    // Counts as waiting from the start, so status() gives WaitingForCache until a status line
    // reports a filled cache.
    isWaitingCache_ = true;
    cacheFill_ = 0;
    failure_.clear();
    lastError_.clear();

    // A receiver of its own for every start, so nothing of an earlier player reaches this run.
    if (OVRender_) OVRender_->terminateConnection();
    OVRender_ = QVPlayerVideoRenderer::initWithView(
        openGLView_, QVPlayerVideoRenderer::uniqueConnectionName(kConnectionBase), this);
    if (!OVRender_->isListening())
        DNLog("-->The online preview receives no pictures: %s", OVRender_->error().c_str());

    const std::string folder = snapshotDirectory();
    platform::FileManager::createDirectory(folder);
    std::vector<std::string> arguments{
        "-vf",    "screenshot", "-identify",
        "-slave", "-vo",        "corevideo:buffer_name=\"" + OVRender_->connectionName() + "\""};
    if (cacheBufferSizeInMB_ > 0) {
        arguments.emplace_back("-cache");
        // Megabytes become kilobytes, rounded up: 0.5 gives 512, and a tiny positive size still
        // gives at least 1.
        arguments.push_back(std::to_string(int(std::ceil(double(cacheBufferSizeInMB_) * 1024))));
    }
    arguments.emplace_back("-volume");
    arguments.push_back(QVPlayerNumber("%.2f", volumes_));
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());

    // The callbacks hold no ownership, so a running player does not keep this object alive. The
    // object must be owned by a shared_ptr; otherwise the weak pointer is empty and output and end
    // are ignored.
    std::weak_ptr<NXOVPlayerControl> weak = weak_from_this();
    myYTTask_ = std::make_unique<QVPlayerProcess>(
        [weak](const std::string& line) {
            if (auto self = weak.lock()) self->readOutputC(line);
        },
        [weak](int status, bool exited) {
            if (auto self = weak.lock()) self->qvplayerTerminated(status, exited);
        });
    if (!myYTTask_->launch(playerPath(), arguments, folder)) {
        DNLog("-->The online preview's player cannot start: %s", myYTTask_->launchError().c_str());
        myYTTask_.reset();
        // A failed launch ends through the same path as a finished player, so the delegate hears
        // playbackDidEnded here too. The status -1 is not above 0, so qvplayerTerminated leaves
        // the kMissingPlayer message in place.
        platform::RunLoop::main().perform([weak] {
            if (auto self = weak.lock()) self->qvplayerTerminated(-1, true);
        });
        lastError_ = kMissingPlayer;
    }
    if (delegate_) delegate_->playbackCacheUnavilabled(this);
}

NXOVPlayerControl::Status NXOVPlayerControl::status() const {
    // Tested first, so a paused player whose cache has run dry reports WaitingForCache, not
    // Paused.
    if (isWaitingCache_) return WaitingForCache;
    if (!isStarted_) return Idle;
    return isPaused_ ? Paused : Playing;
}

float NXOVPlayerControl::currentPlaybackPercent() const {
    return duration_ > 0 ? currentPlaybackTime_ / duration_ * 100 : 0;
}

float NXOVPlayerControl::currentLoadingPercent() const {
    if (duration_ <= 0) return 0;
    float loaded = currentPlaybackTime_ / duration_;
    // At 30 s of 120 s the position gives 0.25; an 8 MB cache filled to 50 percent of a 100 MB
    // video adds 0.5 * 8 / 100 = 0.04, together 0.29.
    if (cacheBufferSizeInMB_ > 0 && videoSizeInMB_ > 0)
        loaded += cacheFill_ * 0.01f * cacheBufferSizeInMB_ / videoSizeInMB_;
    return std::clamp(loaded, 0.0f, 1.0f);
}

void NXOVPlayerControl::sendToQVPlayersInput(const std::string& command) {
    if (myYTTask_) myYTTask_->send(command);
}

void NXOVPlayerControl::setPlayerVolume(float volume) {
    // The clamped value is kept even with no player running, and the next start passes it as
    // -volume. For 150 on a paused player the text sent is "set_property volume 100.00", then "
    // pause" on a second line.
    volumes_ = std::clamp(volume, 0.0f, 100.0f);
    // The player continues on a volume change; a paused one is paused again.
    sendToQVPlayersInput(QVPlayerNumber("set_property volume %.2f\n", volumes_) + (isPaused_ ? " pause\n" : ""));
}

void NXOVPlayerControl::continuedBySeek() {
    // The player continues on a seek.
    if (!isPaused_ || !myYTTask_) return;
    // Changed before the delegate is told, so status() is already right inside the callback.
    isPaused_ = false;
    if (delegate_) delegate_->playbackDidContinued(this);
}

void NXOVPlayerControl::seekToDuration(double seconds) {
    sendToQVPlayersInput(QVPlayerNumber("seek %.1f 2\n", seconds));
    continuedBySeek();
}

void NXOVPlayerControl::skipSeconds(double seconds) {
    sendToQVPlayersInput(QVPlayerNumber("seek %.1f 0\n", seconds));
    continuedBySeek();
}

void NXOVPlayerControl::seekToDurationInPercent(float percent) {
    // Without a length there is no place to seek to.
    if (duration_ > 0) seekToDuration(duration_ * percent / 100);
}

void NXOVPlayerControl::pauseOrContinue() {
    if (!myYTTask_ || !isStarted_) return;
    // The same command pauses and continues, so this flag has to stay in step with the player; it
    // flips without waiting for an answer.
    isPaused_ = !isPaused_;
    sendToQVPlayersInput("pause\n");
    if (!delegate_) return;
    if (isPaused_)
        delegate_->playbackDidPaused(this);
    else
        delegate_->playbackDidContinued(this);
}

void NXOVPlayerControl::stopPlay() {
    // Only asks: the state stays as it is until the process ends and qvplayerTerminated runs.
    sendToQVPlayersInput("quit\n");
}

void NXOVPlayerControl::forceRedraw() {
    if (!OVRender_) return;
    if (OVRender_->isRendering())
        OVRender_->boundsDidChangeTo(
            QVPlayerFittedPicture(OVRender_->imageWidth(), OVRender_->imageHeight(), openGLView_->bounds()),
            openGLView_->bounds());
    OVRender_->redraw();
}

void NXOVPlayerControl::saveSnapshot() {
    sendToQVPlayersInput("screenshot 0\n");
}

void NXOVPlayerControl::terminatePlayers() {
    if (myYTTask_) myYTTask_->terminateAndWait();
}

void NXOVPlayerControl::readOutputC(const std::string& text) {
    static const std::regex statusStart("^A:.*V:.*A-V:");
    for (const std::string& line : QVPlayerOutputLines(text)) {
        const QVPlayerOutputLine read = QVPlayerReadOutputLine(line);
        // Only lines with A:, V: and A-V: in that order count, so other status lines change
        // neither cache state nor position.
        if (read.kind == QVPlayerOutputLine::Kind::Status && std::regex_search(line, statusStart)) {
            cacheFill_ = read.cacheFill;
            // The delegate is told of changes, not of each line: while waiting, fills of 5, 3, 1,
            // 0, 2 give available at 5, unavailable at 1 and available again at 2.
            if (read.cacheFill > 1) {
                if (isWaitingCache_) {
                    isWaitingCache_ = false;
                    if (delegate_) delegate_->playbackCacheAvilabled(this);
                }
            } else if (!isWaitingCache_) {
                isWaitingCache_ = true;
                if (delegate_) delegate_->playbackCacheUnavilabled(this);
            }
            currentPlaybackTime_ = float(read.position);
        } else if (read.kind == QVPlayerOutputLine::Kind::Length) {
            duration_ = float(std::atof(read.text.c_str()));
        } else if (read.kind == QVPlayerOutputLine::Kind::Failure) {
            // Held back until the process ends, since only a positive exit status turns it into
            // lastError_.
            failure_ = read.text;
        }
    }
}

void NXOVPlayerControl::qvplayerDidStart(QVPlayerVideoRenderer* renderer) {
    // News from a receiver that a later start has replaced is dropped.
    if (renderer != OVRender_.get()) return;
    forceRedraw();
    if (delegate_) delegate_->playbackDidStarted(this);
}

void NXOVPlayerControl::qvplayerTerminated(int status, bool exited) {
    // A normal exit with 0 or an end by a signal sets no error, so stopping the player on purpose
    // is not reported as a failure.
    if (exited && status > 0) {
        lastError_ = failure_.empty() ? "The player stopped before the end." : failure_;
        DNLog("-->The online preview's player ended with %d: %s", status, lastError_.c_str());
    }
    myYTTask_.reset();
    isWaitingCache_ = false;
    isStarted_ = false;
    isPaused_ = false;
    if (OVRender_) {
        OVRender_->terminateConnection();
        OVRender_.reset();
    }
    openGLView_->clearFrame();
    // Told last, when the process and receiver are gone and status() is Idle, so the delegate can
    // start another playback from inside this call.
    if (delegate_) delegate_->playbackDidEnded(this);
}
