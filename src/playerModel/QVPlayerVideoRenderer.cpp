/*
 * Takes frames from the receiver's thread to a view on the main thread. The Relay turns each frame
 * into a picture, keeps only the newest under a mutex and posts a showing to the main run loop,
 * where showLatestFrame takes the picture, gives it to the view and tells the target. The
 * renderer's own run state changes only on the main thread, through that posted work or
 * terminateConnection. Each showing carries its run number, so a late one cannot show a picture in
 * a newer run.
 */
#include "playerModel/QVPlayerVideoRenderer.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/kit/VideoView.h"
#include "shared/frameHandover/FrameHandover.h"
#include "shared/frameHandover/FrameReceiver.h"

// Carries what the receiver thread sees to the main thread, in order. Each frame becomes a
// picture on the receiver thread, from the receiver's frame while the player waits. Pictures are not queued one by one: while one showing is on its way, later
// pictures only replace the one it will show.
class QVPlayerVideoRenderer::Relay : public handover::FrameReceiver::Target {
public:
    // Weak, because the renderer owns the relay; a shared pointer back would keep both alive for
    // good.
    explicit Relay(std::weak_ptr<QVPlayerVideoRenderer> renderer) : renderer_(std::move(renderer)) {}

    // Set before any player can know the receiver's name.
    void setReceiver(const handover::FrameReceiver* receiver) { receiver_ = receiver; }

    // The newest picture of `run`; invalid when there is none.
    platform::Image takePicture(std::uint64_t run) {
        std::lock_guard lock(pictureMutex_);
        if (pictureRun_ != run) return platform::Image();
        platform::Image taken = picture_;
        // Emptied on taking, so a second showing finds no picture and does not count the same
        // frame twice.
        picture_ = platform::Image();
        return taken;
    }

    void receiverWillStart(const handover::RunFacts& facts) override {
        // The facts are copied into the closure, since it runs after this call has returned.
        post([facts](QVPlayerVideoRenderer& renderer) {
            renderer.run_ = facts.run;
            renderer.imageWidth_ = std::uint32_t(facts.width);
            renderer.imageHeight_ = std::uint32_t(facts.height);
            renderer.imageAspect_ = facts.aspect;
            renderer.isRendering_ = true;
            renderer.isStarting_ = false;
            // A first rectangle of the frame's own size, set before the target is told, so that a
            // driver can replace it from qvplayerWillStart.
            renderer.view_->setPictureRect(platform::Rect(0, 0, facts.width, facts.height), renderer.view_->bounds());
            if (renderer.target_) renderer.target_->qvplayerWillStart(&renderer);
        });
    }

    void receiverDidRender(const handover::RunFacts& facts, bool first) override {
        const handover::FrameReceiver* receiver = receiver_;
        if (!receiver) return;
        const auto order = facts.pixelFormat == handover::kPixelFormat2VUY ? platform::VideoView::ByteOrder::ChromaFirst
                                                                           : platform::VideoView::ByteOrder::LumaFirst;
        const auto matrix = facts.colourMatrix == handover::ColourMatrix::BT709 ? platform::VideoView::Matrix::BT709
                                                                                : platform::VideoView::Matrix::BT601;
        platform::Image picture = platform::VideoView::pictureOfFrame(
            receiver->renderingFrame(), handover::frameBytes(facts.width, facts.height, facts.bytesPerPixel),
            facts.width, facts.height, order, matrix);
        {
            // The picture is made before the lock is taken, so the main thread waits only for the
            // swap.
            std::lock_guard lock(pictureMutex_);
            picture_ = std::move(picture);
            pictureRun_ = facts.run;
        }
        // When a showing is already on its way, it will find this newer picture. A run's first
        // frame is posted regardless: a pending showing may belong to the run before, and that one
        // would show nothing.
        if (!first && framePosted_.exchange(true)) return;
        if (first) framePosted_ = true;
        const std::uint64_t run = facts.run;
        post([this, run](QVPlayerVideoRenderer& renderer) {
            // Lowered before the picture is taken. The other way round, a frame arriving in
            // between would find the flag still up, post nothing and stay unseen until the next
            // frame.
            framePosted_ = false;
            renderer.showLatestFrame(run);
        });
    }

    void receiverDidEnd(const handover::RunFacts& facts, handover::RunEnd) override {
        const std::uint64_t run = facts.run;
        post([run](QVPlayerVideoRenderer& renderer) {
            // Lets only the current run end, and only once, so the target is not told twice.
            if (run != renderer.run_ || !renderer.isRendering_) return;
            renderer.isRendering_ = false;
            renderer.view_->clearFrame();
            if (renderer.target_) renderer.target_->qvplayerDidEnded(&renderer);
        });
    }

    void receiverDidRefusePlayer(const std::string& reason) override {
        post([reason](QVPlayerVideoRenderer& renderer) {
            if (renderer.target_) renderer.target_->qvplayerDidFail(&renderer, reason);
        });
    }

private:
    template <typename Work>
    void post(Work work) {
        // Everything for the main thread passes through here. The renderer is locked and
        // terminated_ tested when the work runs, so work queued before the end is dropped; the
        // lock also keeps the renderer, and with it the relay, alive during the work.
        platform::RunLoop::main().perform([renderer = renderer_, work = std::move(work)] {
            if (auto alive = renderer.lock(); alive && !alive->terminated_) work(*alive);
        });
    }

    std::weak_ptr<QVPlayerVideoRenderer> renderer_;
    // Atomic because it is set by initWithView and read on the receiver's thread.
    std::atomic<const handover::FrameReceiver*> receiver_{nullptr};
    std::atomic<bool> framePosted_{false};
    std::mutex pictureMutex_;
    platform::Image picture_;
    std::uint64_t pictureRun_ = 0;
};

std::string QVPlayerVideoRenderer::uniqueConnectionName(const std::string& base) {
    // With base "preview" and process id 512, the first name is "preview-512-1" and the next
    // "preview-512-2".
    static std::atomic<unsigned> starts{0};
    return base + "-" + std::to_string(::getpid()) + "-" + std::to_string(++starts);
}

std::shared_ptr<QVPlayerVideoRenderer> QVPlayerVideoRenderer::initWithView(std::shared_ptr<platform::VideoView> view,
                                                                           const std::string& connectionName,
                                                                           QVPlayerVideoRendererTarget* target) {
    // The constructor is private, so make_shared cannot reach it. The relay is made afterwards
    // because it needs a weak pointer to a renderer that is already shared.
    std::shared_ptr<QVPlayerVideoRenderer> renderer(new QVPlayerVideoRenderer);
    renderer->view_ = std::move(view);
    renderer->connectionName_ = connectionName;
    renderer->target_ = target;
    renderer->relay_ = std::make_shared<Relay>(renderer);
    // The receiver gets a bare pointer to the relay. receiver_ is declared after relay_ and so is
    // destroyed before it; keep that order.
    renderer->receiver_ = std::make_unique<handover::FrameReceiver>(connectionName, renderer->relay_.get());
    // No copy is needed, as receiverDidRender makes its picture from the frame before it returns.
    renderer->receiver_->setCopiesFrames(false);
    renderer->relay_->setReceiver(renderer->receiver_.get());
    return renderer;
}

QVPlayerVideoRenderer::~QVPlayerVideoRenderer() { terminateConnection(); }

bool QVPlayerVideoRenderer::isListening() const { return receiver_ && receiver_->isListening(); }

std::string QVPlayerVideoRenderer::error() const { return receiver_ ? receiver_->error() : std::string(); }

void QVPlayerVideoRenderer::setPixFormat(std::uint32_t format) {
    if (receiver_) receiver_->setPixFormat(format);
}

void QVPlayerVideoRenderer::boundsDidChangeTo(const platform::Rect& textureFrame, const platform::Rect& displayFrame) {
    view_->setPictureRect(textureFrame, displayFrame);
}

platform::Rect QVPlayerVideoRenderer::curTextureFrame() const { return view_->pictureRect(); }

platform::Rect QVPlayerVideoRenderer::curDisplayFrame() const { return view_->viewport(); }

void QVPlayerVideoRenderer::redraw() {
    if (!isRendering_) view_->clearFrame();
    view_->setNeedsDisplay(true);
}

void QVPlayerVideoRenderer::clearOpenGLContenxt() { view_->clearFrame(); }

void QVPlayerVideoRenderer::showLatestFrame(std::uint64_t run) {
    // A frame of a run that ended, or one that arrives after the memory was let go, shows nothing.
    if (run != run_ || !isRendering_ || !receiver_) return;
    // When the view takes no picture, the target hears neither of a start nor of a frame.
    if (!view_->showPicture(relay_->takePicture(run))) return;
    // The flag turns true with the first picture shown and is lowered by receiverWillStart, so
    // qvplayerDidStart goes out once a run, ahead of that picture's qvplayerDidShowFrame.
    if (!isStarting_) {
        isStarting_ = true;
        if (target_) target_->qvplayerDidStart(this);
    }
    // Tested again because the target may have called terminateConnection from qvplayerDidStart.
    if (target_ && !terminated_) target_->qvplayerDidShowFrame(this);
}

void QVPlayerVideoRenderer::terminateConnection() {
    // The destructor calls this too, so a second call must do nothing.
    if (terminated_) return;
    // Set before the receiver is ended, so that whatever it still posts while ending is dropped.
    terminated_ = true;
    isRendering_ = false;
    if (receiver_) receiver_->terminateConnection();
}
