// NXProfilePreviewCell: one profile in the profile chooser's strip, 80 points high: title,
// description, a summary line, a "➤ Recommended" mark and a three-step quality slider between
// "Fast"/"LQ" (level 0) and "Slow"/"HQ" (level 2). The selected cell is blue with white text. The
// mark follows the title on its line where it fits, so that the description keeps its two lines.
// NXDVDProfilePreviewCell shows a DVD profile (title and a taller description only);
// NXMusicProfilePreviewCell a music profile (no slider). A cell is made for one profile at one
// place of the strip and not reused. Unflipped: frames count from the bottom edge. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"
#include "platform/kit/View.h"

class NXProfilePreviewCell : public platform::View {
public:
    static constexpr double kHeight = 80;
    // A long description steps down in size to this at the least, rather than lose its end;
    // smaller prose cannot be read.
    static constexpr double kSmallTextMinimumFontSize = 9;
    // The summary line, a list of codecs and a size, may go a step further: the slider's labels
    // leave it no second line.
    static constexpr double kSummaryMinimumFontSize = 8;
    // The room between the title and the mark that follows it.
    static constexpr double kMarkGap = 8;

    explicit NXProfilePreviewCell(const platform::Rect& frame);

    void setProfileTitle(const std::string& text);
    void setDescribe(const std::string& text);
    void setBottomOtherInfomationText(const std::string& text);

    // Moves the slider (when there is one) to the level, 0 to 2.
    void setConvert_model(int level);
    int convert_model() const { return convert_model_; }

    // Shows or removes the "➤ Recommended" mark: after the title, or on a line of its own above
    // the description when the title leaves no room for it.
    void setRecommend(bool recommended);
    bool isRecommended() const { return recommand_label_ != nullptr; }
    bool markTakesALine() const { return recommand_label_ != nullptr && !markBesideTitle_; }
    // A change of selection redraws the cell in the other colours.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setIndex(int index) { index_ = index; }
    int index() const { return index_; }

    // Whom to tell, with the cell, after the user moved the slider; the call is made only while
    // the target lives.
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*selector)(NXProfilePreviewCell*)) {
        std::weak_ptr<T> weak = target;
        target_ = target;
        selector_ = [weak, selector](NXProfilePreviewCell* cell) {
            if (auto t = weak.lock()) (t.get()->*selector)(cell);
        };
    }
    // The slider's action.
    void sliderTrackEvent(platform::Control* slider);

    platform::TextField* profileTitleField() const { return profileTitle_.get(); }
    platform::TextField* describeField() const { return describe_.get(); }
    platform::TextField* otherInfoField() const { return otherInfo_.get(); }
    platform::TextField* recommendLabel() const { return recommand_label_.get(); }
    platform::Slider* levelSlider() const { return levelSilder_.get(); }
    // "Fast", "Slow", "LQ", "HQ"; null in cells without a slider.
    platform::TextField* speedLabelLeft() const { return speed_label_left_.get(); }
    platform::TextField* speedLabelRight() const { return speed_label_right_.get(); }
    platform::TextField* qualityLabelLeft() const { return qualty_label_left_.get(); }
    platform::TextField* qualityLabelRight() const { return qualty_label_right_.get(); }

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

protected:
    struct DeferredInit {};
    // For variants, which make their own parts in their own constructor.
    NXProfilePreviewCell(const platform::Rect& frame, DeferredInit);

    virtual void makeInit();
    void createProfileTitle();
    void createDescribe();
    void createOthers();
    void createLevelSlider();
    // Where the description goes while the mark takes a line of its own, and while it does not.
    virtual void placeDescription(bool markTakesALine);

    // A not editable text without background or border, in the cell's current text colour.
    std::shared_ptr<platform::TextField> makeLabel(const platform::Rect& frame, double fontSize,
                                                   bool bold = false);

    std::shared_ptr<platform::TextField> describe_;

private:
    void applyTextColors();
    // Puts the mark after the title where it fits, else on its own line; then the description.
    void placeMark();

    std::shared_ptr<platform::TextField> profileTitle_;
    std::shared_ptr<platform::TextField> otherInfo_;
    std::shared_ptr<platform::Slider> levelSilder_;
    std::shared_ptr<platform::TextField> speed_label_left_;
    std::shared_ptr<platform::TextField> speed_label_right_;
    std::shared_ptr<platform::TextField> qualty_label_left_;
    std::shared_ptr<platform::TextField> qualty_label_right_;
    std::shared_ptr<platform::TextField> recommand_label_;
    bool selected_ = false;
    bool markBesideTitle_ = false;
    int index_ = 0;
    int convert_model_ = 0;
    std::weak_ptr<const void> target_;
    std::function<void(NXProfilePreviewCell*)> selector_;
    // Keeps the slider's action alive for as long as the cell.
    std::shared_ptr<int> actionAnchor_ = std::make_shared<int>(0);
};

// A DVD profile: title and a description of up to two lines; no slider, no summary line.
class NXDVDProfilePreviewCell : public NXProfilePreviewCell {
public:
    explicit NXDVDProfilePreviewCell(const platform::Rect& frame);

protected:
    void makeInit() override;
    void placeDescription(bool markTakesALine) override;
};

// A music profile: title, description and summary line; no slider.
class NXMusicProfilePreviewCell : public NXProfilePreviewCell {
public:
    explicit NXMusicProfilePreviewCell(const platform::Rect& frame);

protected:
    void makeInit() override;
};
