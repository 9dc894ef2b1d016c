// DNYoutubeCell: one row of the downloader's job list, bound to one job. It shows the job's cover,
// the page address, a pop-up of the video's choices, a progress bar with the bytes received, the
// state (in words and colour, with the reason when the job failed), and buttons to skip and to
// remove the job; its context menu opens the page, shows the finished file in its folder or opens
// it. The row follows its job's state, byte count and playing mark as they change.
// Main thread only; the list (NXYoutubeView) owns its rows.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/View.h"
#include "youtube/DNYoutubeNode.h"

namespace platform {
class Button;
class ImageView;
class PopUpButton;
class TextField;
class MenuItem;
}  // namespace platform
class NXProgressBar;
class NXYoutubeView;

class DNYoutubeCell : public platform::View {
public:
    static constexpr double kRowHeight = 85;
    static constexpr double kRowWidth = 560;
    enum ButtonTag { SkipTag = 888, RemoveTag = 889, OpenTag = 890 };

    // A new row of the standard size, built whole.
    static std::shared_ptr<DNYoutubeCell> youtubeCell();
    explicit DNYoutubeCell(const platform::Rect& frame);
    ~DNYoutubeCell() override;

    const DNYoutubeNodePtr& data() const { return data_; }
    void setData(const DNYoutubeNodePtr& job);
    NXYoutubeView* hostTable() const { return hostTable_; }
    void setHostTable(NXYoutubeView* table) { hostTable_ = table; }
    const std::shared_ptr<platform::ImageView>& thumbnailView() const { return thumbnail_; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected);

    // Refreshes the address and the byte counts.
    void updateCell();
    // Refills the format pop-up from the job's choices.
    void uploadCell_videoSegPopupButton();
    void setSkipButtonEnable(bool enable);
    void setRemoveButtonEnable(bool enable);

    // --- actions
    void onPlay(platform::Control* sender);
    void onRemoveORSkiped(platform::Control* sender);
    void onVideoInfoSelectedItemChanged(platform::Control* sender);
    void onOpenYoutubeURL(platform::MenuItem* item);
    void onShowInFinder(platform::MenuItem* item);
    void onOpenFile(platform::MenuItem* item);

    // What the row shows, for its list and for those who look at it.
    const std::shared_ptr<platform::TextField>& URLField() const { return URLField_; }
    const std::shared_ptr<platform::TextField>& stateField() const { return stateField_; }
    const std::shared_ptr<platform::TextField>& failureField() const { return failureField_; }
    const std::shared_ptr<platform::PopUpButton>& videoInfo() const { return videoInfo_; }
    const std::shared_ptr<NXProgressBar>& progressbar() const { return progressbar_; }
    const std::shared_ptr<platform::Button>& skipButton() const { return skipButton_; }
    const std::shared_ptr<platform::Button>& removeButton() const { return removeButton_; }
    const std::shared_ptr<platform::Button>& playIcon() const { return playIcon_; }

    // The byte counts as the row shows them: "2.50/10.00 Mb".
    static std::string sizeText(std::int64_t received, double total);
    // A choice as the format pop-up lists it.
    static std::string segmentTitle(const DNYoutubeVideoSegment& segment);

    std::shared_ptr<platform::Menu> menuForEvent(const platform::Event& event) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void viewDidMoveToSuperview() override;
    void updateTrackingAreas() override;

private:
    void build();
    void observe(const DNYoutubeNodePtr& job);
    void stopObserving();
    void stateChanged();
    void downloadSizeChanged();
    void playingChanged();
    // The selected choice's size in whole bytes (received × 10 + 1 when unknown, so that a bar of
    // a size-less job never fills).
    double totalBytes() const;

    DNYoutubeNodePtr data_;
    NXYoutubeView* hostTable_ = nullptr;
    std::shared_ptr<platform::ImageView> thumbnail_;
    std::shared_ptr<platform::Button> playIcon_;
    std::shared_ptr<platform::TextField> URLField_;
    std::shared_ptr<platform::PopUpButton> videoInfo_;
    std::shared_ptr<platform::TextField> failureField_;
    std::shared_ptr<NXProgressBar> progressbar_;
    std::shared_ptr<platform::TextField> stateField_;
    std::shared_ptr<platform::Button> skipButton_;
    std::shared_ptr<platform::Button> removeButton_;
    std::shared_ptr<platform::TrackingArea> trackingArea_;
    platform::ObserverToken stateToken_ = 0, sizeToken_ = 0, playingToken_ = 0;
    bool isSelected_ = false;
    bool isFocus_ = false;
    bool built_ = false;
};
