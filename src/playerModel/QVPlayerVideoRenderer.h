// QVPlayerVideoRenderer: the preview's frame receiver. It takes the frames the player program
// hands over (shared/frameHandover) and shows them in a video view that its driver owns, inside
// the picture rectangle the driver computes. One receiver serves one player start under a name of
// its own (uniqueConnectionName), so a player that was replaced can never reach the next one's run.
// The receiving runs on a thread of the receiver; the target is told on the main thread, in the
// order things happened, and nothing reaches it once terminateConnection() was called. Made,
// used and ended on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

namespace handover {
class FrameReceiver;
}
namespace platform {
class VideoView;
}

class QVPlayerVideoRenderer;

// What a driver learns of a run; each on the main thread.
class QVPlayerVideoRendererTarget {
public:
    virtual ~QVPlayerVideoRendererTarget() = default;
    // The player started a run; imageWidth() and imageHeight() hold its frame size.
    virtual void qvplayerWillStart(QVPlayerVideoRenderer*) {}
    // The first frame of the run is shown.
    virtual void qvplayerDidStart(QVPlayerVideoRenderer*) {}
    // A frame is shown (the first one included); the view's currentPicture() holds it.
    virtual void qvplayerDidShowFrame(QVPlayerVideoRenderer*) {}
    // The run ended (the player stopped, or went away without stopping); once a run.
    virtual void qvplayerDidEnded(QVPlayerVideoRenderer*) {}
    // The player broke the hand-over and was turned away, for `reason` (words for the user); the
    // run it had going was ended first.
    virtual void qvplayerDidFail(QVPlayerVideoRenderer*, const std::string& /*reason*/) {}
};

class QVPlayerVideoRenderer : public std::enable_shared_from_this<QVPlayerVideoRenderer> {
public:
    // A name no other start of this program copy nor any other copy uses: `base`, the process
    // id and a count.
    static std::string uniqueConnectionName(const std::string& base);

    // Listens under `connectionName` at once and shows frames in `view`; the target is not kept.
    static std::shared_ptr<QVPlayerVideoRenderer> initWithView(std::shared_ptr<platform::VideoView> view,
                                                                 const std::string& connectionName,
                                                                 QVPlayerVideoRendererTarget* target);
    ~QVPlayerVideoRenderer();
    QVPlayerVideoRenderer(const QVPlayerVideoRenderer&) = delete;
    QVPlayerVideoRenderer& operator=(const QVPlayerVideoRenderer&) = delete;

    const std::string& connectionName() const { return connectionName_; }
    // False when the name could not be listened under; error() says why.
    bool isListening() const;
    std::string error() const;

    // 'yuvs' (the default) or '2vuy'; asked of the player at its next start.
    void setPixFormat(std::uint32_t format);

    // The picture rectangle (top-left origin, in the viewport) and the viewport (in the view).
    void boundsDidChangeTo(const platform::Rect& textureFrame, const platform::Rect& displayFrame);
    platform::Rect curTextureFrame() const;
    platform::Rect curDisplayFrame() const;
    // Draws the last frame again; after the run ended only black.
    void redraw();
    void clearOpenGLContenxt();

    // The current run's frame.
    std::uint32_t imageWidth() const { return imageWidth_; }
    std::uint32_t imageHeight() const { return imageHeight_; }
    float imageAspect() const { return imageAspect_; }
    bool isRendering() const { return isRendering_; }

    // Ends the receiving at once; the target hears nothing more.
    void terminateConnection();

private:
    class Relay;
    QVPlayerVideoRenderer() = default;
    void showLatestFrame(std::uint64_t run);

    std::shared_ptr<platform::VideoView> view_;
    std::string connectionName_;
    QVPlayerVideoRendererTarget* target_ = nullptr;
    std::shared_ptr<Relay> relay_;
    std::unique_ptr<handover::FrameReceiver> receiver_;
    std::uint32_t imageWidth_ = 0;
    std::uint32_t imageHeight_ = 0;
    float imageAspect_ = 0;
    bool isRendering_ = false;
    bool isStarting_ = false;
    std::uint64_t run_ = 0;
    bool terminated_ = false;
};
