// The list's data source, the preview view's place over the preview area, and the playback timer.
#include <any>

#include "Utilities/Utilities.h"
#include "app/NXAppController.h"
#include "app/NXAppControllerSteps.h"
#include "controls/NXSlider.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "playerModel/NXQVPlayerControl.h"
#include "playerModel/NXQVPlayerView.h"
#include "tableView/NXMediaTableView.h"

// Connects the media list to the controller's source vector, keeps the player's view laid over the
// preview picture, and shows the playing position. At launch the setup step runs before the
// player's view is added, and after that each resize of the main window repeats the placement. The
// observers hold the controller weakly and leave their tokens in observers_, which the destructor
// uses to unregister them.
void NXAppController::doPrepertyWork() {
    mediaFiles_->clear();
    if (tableView) {
        tableView->setDatasource(mediaFiles_);
        tableView->setDelegate(std::static_pointer_cast<NXMediaTableViewDelegate>(shared_from_this()));
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<NXAppController> weak = weak_from_this();
    observers_.push_back(center.addObserver(NXMediaTableViewSelectionDidChangedNotification, nullptr,
                                            [weak](const platform::Notification& n) {
                                                auto controller = weak.lock();
                                                if (!controller) return;
                                                // The pointer form of any_cast gives null instead of
                                                // throwing when the object holds no bool, so such a
                                                // notification counts as false.
                                                const bool* flag = std::any_cast<bool>(&n.object);
                                                controller->selectionDidChangeNotification(flag && *flag);
                                            }));
    observers_.push_back(center.addObserver(platform::WindowDidResizeNotification, mainWindow.get(),
                                            [weak](const platform::Notification&) {
                                                if (auto controller = weak.lock())
                                                    controller->trackWindowFrame();
                                            }));
}

void NXAppController::addPlaybackViewIfNeed() {
    const auto& view = qvplayerControl->playbackView();
    if (!view || view->superview() || !mainWindow) return;
    mainWindow->contentView()->addSubview(view);
    // Must follow addSubview, because trackWindowFrame adjusts only a player view that already has
    // a superview.
    trackWindowFrame();
    view->setHidden(true);
}

void NXAppController::trackWindowFrame() {
    if (!subWindowTrackView || !mainWindow) return;
    const platform::View* holder = subWindowTrackView->superview();
    platform::Rect rect = subWindowTrackView->frame();
    // The frame is relative to the picture's own superview, while the player view sits in the
    // content view. Only the origin needs converting; width and height carry over unchanged.
    if (holder) rect.origin = mainWindow->contentView()->convertPoint(rect.origin, holder);
    if (qvplayerControl->playbackView() && qvplayerControl->playbackView()->superview())
        qvplayerControl->adjust(rect);
}

void NXAppController::playbackTimer() {
    const double t = qvplayerControl->currentPlaybackTime();
    if (qvplayerControl->playbackMode() == 1) {
        // The full-screen view shows its own position.
        if (auto* view = dynamic_cast<NXQVPlayerView*>(qvplayerControl->playbackView().get()))
            view->playbackTimerStep(t);
        // The labels and the slider of the main window keep their last values while the mode is 1.
        return;
    }
    if (playedDuration) playedDuration->setStringValue(DNTimeStringFromSeconds(static_cast<int>(t)));
    if (leftDuration) {
        // Both texts drop fractions: at 90.5 of 200 seconds, the played text is made from 90 and
        // the remaining one from 109, one second short of the whole.
        leftDuration->setStringValue(
            DNTimeStringFromSeconds(static_cast<int>(qvplayerControl->videoDuration() - t)));
    }
    if (durationSlider) durationSlider->setValue(t);
}
