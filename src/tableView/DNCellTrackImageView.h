// DNCellTrackImageView: the thumbnail box of a row: the glossy picture with a spinner that turns
// until the picture has been made, and, on request, a play button in the middle that the row
// shows on hover. A click on it reaches the host row's onPlayClicked. The row owns the box
// through the view tree; the box refers to its row without keeping it. Main thread only.
#pragma once

#include <memory>

#include "controls/DNProgressIndicator.h"
#include "platform/kit/Button.h"
#include "platform/kit/View.h"
#include "tableView/DNCell.h"
#include "tableView/DNEffectImageView.h"

class DNCellTrackImageView : public platform::View {
public:
    explicit DNCellTrackImageView(const platform::Rect& frame);

    // An invalid image (no picture yet) changes nothing; any other picture is shown and stops the
    // spinner.
    void setImage(const platform::Image& image);
    // The picture could not be made: the spinner stops and the picture stays as it was.
    void setNullImage();

    bool drawPlayIcon() const { return drawPlayIcon_; }
    // Adds the play button (one at most) or removes it; a later one is a new button.
    void setDrawPlayIcon(bool draw);
    void setPlayIconHidden(bool hidden);
    // The play button's action.
    void onPlay(platform::Control* sender);

    std::shared_ptr<DNCell> hostCell() const { return hostCell_.lock(); }
    void setHostCell(std::weak_ptr<DNCell> cell) { hostCell_ = std::move(cell); }

    const std::shared_ptr<DNEffectImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::Button>& playIcon() const { return playIcon_; }
    const std::shared_ptr<DNProgressIndicator>& progressIndicator() const { return _progressIndicator; }

protected:
    // The photo variant stretches its picture to the box and never disables it.
    DNCellTrackImageView(const platform::Rect& frame, bool stretchesPicture);

private:
    void createContentView(bool stretchesPicture);
    void addPlayIcon();
    void stopSpinner();

    bool drawPlayIcon_ = false;
    std::weak_ptr<DNCell> hostCell_;
    std::shared_ptr<DNEffectImageView> imageView_;
    std::shared_ptr<platform::Button> playIcon_;
    std::shared_ptr<DNProgressIndicator> _progressIndicator;
    std::shared_ptr<int> actionAnchor_ = std::make_shared<int>(0);
};
