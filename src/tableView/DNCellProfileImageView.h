// DNCellProfileImageView: the profile icon of a row: a left button with the profile's picture and
// a right button with the settings picture, overlapping it. Both show a frame while the pointer is
// over the row (the row forwards its own enter and exit; the view tracks nothing itself) and
// while pressed. Clicks reach the host row's onChangeCurProfileSetting (left) and
// onChangeProfileType (right). The row owns the view through the view tree; the view refers to
// its row without keeping it. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "controls/DNButton.h"
#include "platform/kit/View.h"
#include "tableView/DNCell.h"

class DNCellProfileImageView : public platform::View {
public:
    explicit DNCellProfileImageView(const platform::Rect& frame);

    // Shows the profile pictures "<name>_nor.png" and "<name>_on.png"; without a name, or when
    // either picture is missing, those of "icon_default".
    void updateDisplayImage(const std::optional<std::string>& iconName);

    // The hover look on and off; the row calls them with or without its event.
    void mouseEntered(const platform::Event& /*event*/) override { hoverEntered(); }
    void mouseExited(const platform::Event& /*event*/) override { hoverExited(); }
    void hoverEntered();
    void hoverExited();

    void onSetting1MouseDown(platform::Control* sender);
    void onSetting2MouseDown(platform::Control* sender);
    void onSetting1Clicked(platform::Control* sender);
    void onSetting2Clicked(platform::Control* sender);

    std::shared_ptr<DNCell> hostCell() const { return hostCell_.lock(); }
    void setHostCell(std::weak_ptr<DNCell> cell) { hostCell_ = std::move(cell); }

    const std::shared_ptr<DNButton>& leftButton() const { return _setting1; }
    const std::shared_ptr<DNButton>& rightButton() const { return _setting2; }

    // The frame pictures: 1 under the pointer, 2 while the left button is pressed, 3 while the
    // right one is. Loaded once for the process.
    static const platform::Image& leftFrame(int state);
    static const platform::Image& rightFrame(int state);

private:
    // The frame with the icon centred on it; the icon alone for frame state 0 (at rest).
    static platform::Image framed(const platform::Image& frame, const platform::Image& icon);
    void showLook(int leftFrameState, int rightFrameState);

    std::weak_ptr<DNCell> hostCell_;
    std::shared_ptr<DNButton> _setting1;
    std::shared_ptr<DNButton> _setting2;
    platform::Image left_icon_state1;
    platform::Image left_icon_state2;
    platform::Image right_icon_state1;
    platform::Image right_icon_state2;
    std::shared_ptr<int> actionAnchor_ = std::make_shared<int>(0);
};
