// The interface file "MainSetting": the Preferences sheet. A column of labels on the left and the
// controls beside them: the output and snapshot folders with Choose and Open, the three
// end-of-batch check boxes, the audio-language menu and the update-check menu; Done at the foot.
// The label column is as wide as the longest label in the interface language and the sheet
// grows when a row needs it, so no translation is cut.
#include <algorithm>

#include "app/preferences/NXMainSettingController.h"
#include "controls/DNCheckBox.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"

using platform::Rect;

namespace {

// Sizes in the units of the panel's frame. kButtonHeight (28) is greater than kRowHeight (26), so
// layOut lowers the Choose and Open buttons to the row height, while Done keeps its own.
constexpr double kMargin = 20;
constexpr double kMinimumWidth = 600;
constexpr double kMinimumPathWidth = 220;
constexpr double kRowHeight = 26;
constexpr double kRowGap = 10;
constexpr double kGroupGap = 18;
constexpr double kLabelGap = 8;
constexpr double kButtonGap = 6;
constexpr double kButtonHeight = 28;
constexpr double kMinimumButtonWidth = 80;
constexpr double kPopUpWidth = 220;

using Controller = NXMainSettingController;
using ControlPtr = std::shared_ptr<platform::View>;

// The check-update menu's rows, in the order of their modes.
constexpr const char* kUpdateModeTitles[] = {"At every launch", "Once a day", "Once a week", "Once a month",
                                             "Never"};

// One line of the sheet, collected first and placed later by layOut. When stretches is set, the
// first control's own width is ignored: it is measured as kMinimumPathWidth and then takes what
// the others leave. Without it, layOut puts a control at the left edge of the control column, so
// such a row holds just one.
struct Row {
    std::shared_ptr<platform::TextField> label;  // null: the row hangs under the previous label
    std::vector<ControlPtr> controls;            // left to right; the first takes the spare width
    bool stretches = false;
};

// Works in two passes: the add functions create controls, wire them to the controller and collect
// them in rows_ without positions, then layOut measures them all and places them in a new panel.
// The builder holds the controller strongly, but only while the sheet is being built.
class SheetBuilder {
public:
    explicit SheetBuilder(const std::shared_ptr<Controller>& controller) : c_(controller) {}

    void build() {
        addFolderRow("Output folder:", "videoOutputFolderPath", &Controller::setVideoOutputFolder,
                     &Controller::openVideoOutputFolder, "Choose the folder for the converted files",
                     "Open the output folder");
        addFolderRow("Snapshot folder:", "snapshotOutputFolderPath", &Controller::setSnapshotOutputFolder,
                     &Controller::openSnapshotOutputFolder,
                     "Choose the folder for pictures saved from the preview", "Open the snapshot folder");
        // Records the index that the next row will get, so it must stand before that row is added.
        // The groups here start at rows 2 and 5.
        groupStarts_.push_back(rows_.size());
        addCheckBoxRow("When a batch is done:", "Shut down the computer", "isShutdownWhenDone");
        addCheckBoxRow(nullptr, "Open the output folder", "isOpenFolderWhenDone");
        auto library = addCheckBoxRow(nullptr, "Add to the media library", "isAdd2iTunesLib");
        // There is no media library to add to here; the choice is kept for when there is one.
        library->setEnabled(false);
        library->setToolTip(platform::localizedString("No media library is available on this system."));
        groupStarts_.push_back(rows_.size());
        addLanguageRow();
        addUpdateModeRow();
        // Must come last, since the panel's size depends on the widest label and the widest row of
        // controls.
        layOut();
    }

private:
    // The label is sized after its text is translated, because layOut takes the column width from
    // these frames. Right alignment makes labels of different lengths end at the same distance
    // from their controls.
    static std::shared_ptr<platform::TextField> rowLabel(const char* text) {
        auto field = platform::TextField::labelWithString(platform::localizedString(text));
        field->setAlignment(platform::TextAlignment::Right);
        field->sizeToFit();
        return field;
    }

    static std::shared_ptr<platform::Button> buttonWithToolTip(const char* title, const char* toolTip) {
        auto button = platform::Button::pushButton(title, {}, kMinimumButtonWidth, kButtonHeight);
        button->setToolTip(platform::localizedString(toolTip));
        return button;
    }

    // The controller keeps the binding, and the setter keeps its control, so both live as long as
    // the controller does. A setter must therefore not capture the controller strongly, or the two
    // would keep each other alive.
    void bind(const std::string& key, platform::Binding::Setter setter) {
        c_->bindings.push_back(std::make_shared<platform::Binding>(*c_, key, std::move(setter)));
    }

    void addFolderRow(const char* title, const std::string& key,
                      void (Controller::*choose)(platform::Control*),
                      void (Controller::*open)(platform::Control*), const char* chooseTip,
                      const char* openTip) {
        auto path = platform::TextField::textFieldWithString({});
        // Drawn rather than edited, so that a long path is cut in its middle.
        path->setEditable(false);
        path->setSelectable(false);
        path->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
        // The tooltip carries the whole path, because the field may show it with its middle cut
        // out.
        bind(key, [path](const platform::Value& v) {
            path->setStringValue(v.toString());
            path->setToolTip(v.toString());
        });
        auto chooseButton = buttonWithToolTip("Choose…", chooseTip);
        chooseButton->setTarget(c_, choose);
        auto openButton = buttonWithToolTip("Open", openTip);
        openButton->setTarget(c_, open);
        // The path must come first and the row must stretch: layOut gives the spare width to
        // control 0 alone.
        rows_.push_back({rowLabel(title), {path, chooseButton, openButton}, true});
    }

    std::shared_ptr<DNCheckBox> addCheckBoxRow(const char* title, const char* box, const std::string& key) {
        auto check = std::make_shared<DNCheckBox>();
        check->setTitle(platform::localizedString(box));
        check->sizeToFit();
        bind(key, [check](const platform::Value& v) {
            check->setState(v.toBool() ? platform::OnState : platform::OffState);
        });
        // The controller owns the box through its binding and its panel, so the handler holds the
        // controller weakly; a strong capture would close a cycle.
        std::weak_ptr<Controller> weak = c_;
        check->setAction(c_, [weak, key](platform::Control* sender) {
            // The click is written under the same key that the binding above shows, so one key
            // serves both directions for each box.
            if (auto c = weak.lock())
                c->setValueForKey(platform::Value(sender->state() == platform::OnState), key);
        });
        rows_.push_back({title ? rowLabel(title) : nullptr, {check}, false});
        return check;
    }

    void addLanguageRow() {
        auto menu = std::make_shared<platform::PopUpButton>(Rect(0, 0, kPopUpWidth, kRowHeight));
        // This row has no binding. The controller gets the menu itself, and a choice reaches it
        // through setAudioIndex instead of a settings key.
        c_->audioLanguagePopUp = menu;
        menu->addItemsWithTitles(c_->defaultAudioLangValus());
        std::weak_ptr<Controller> weak = c_;
        menu->setAction(c_, [weak](platform::Control* sender) {
            auto c = weak.lock();
            if (!c) return;
            const int chosen = static_cast<platform::PopUpButton*>(sender)->indexOfSelectedItem();
            // The cast to an unsigned type catches both ends in one test. With twelve languages,
            // rows 0 to 11 pass unchanged; row 12, where an unknown stored language is shown,
            // gives -1, and so does -1 for no selection, since it becomes a huge number.
            c->setAudioIndex(
                static_cast<std::size_t>(chosen) < Controller::audioLanguageValues().size() ? chosen : -1);
        });
        rows_.push_back({rowLabel("Audio language:"), {menu}, false});
    }

    void addUpdateModeRow() {
        auto menu = std::make_shared<platform::PopUpButton>(Rect(0, 0, kPopUpWidth, kRowHeight));
        for (int mode = 0; mode < static_cast<int>(std::size(kUpdateModeTitles)); ++mode) {
            menu->addItemWithTitle(platform::localizedString(kUpdateModeTitles[mode]));
            // The tag is the stored mode, and both the binding and the action go by tag. The
            // titles must therefore stay in the order of UpdateCheckMode: "Once a week" is row 2
            // and gets tag 2, CheckWeekly.
            menu->itemAtIndex(mode)->setTag(mode);
        }
        bind("checkUpdateMode",
             [menu](const platform::Value& v) { menu->selectItemWithTag(static_cast<int>(v.toInteger())); });
        std::weak_ptr<Controller> weak = c_;
        menu->setAction(c_, [weak](platform::Control* sender) {
            auto item = static_cast<platform::PopUpButton*>(sender)->selectedItem();
            // With no row selected nothing is written, and the stored mode stays.
            if (auto c = weak.lock(); c && item)
                c->setValueForKey(platform::Value(item->tag()), "checkUpdateMode");
        });
        rows_.push_back({rowLabel("Check for updates:"), {menu}, false});
    }

    // Measures first, then places rows from the top down. The y axis grows upwards, so top starts
    // at the upper margin and falls with each row.
    void layOut() {
        double labelWidth = 0, controlsWidth = 0;
        for (const Row& row : rows_) {
            if (row.label) labelWidth = std::max(labelWidth, row.label->frame().width());
            double width = row.stretches ? kMinimumPathWidth : 0;
            // A stretching row starts counting at control 1, because control 0 is already in as
            // kMinimumPathWidth. With two buttons 80 wide, a folder row needs 220 + 86 + 86 = 392.
            for (std::size_t i = row.stretches ? 1 : 0; i < row.controls.size(); ++i)
                width += row.controls[i]->frame().width() + (i > 0 ? kButtonGap : 0);
            controlsWidth = std::max(controlsWidth, width);
        }
        auto done = platform::Button::pushButton("Done", "\r", kMinimumButtonWidth, kButtonHeight);
        done->setTarget(c_, &Controller::settingDone);
        // With controls 392 wide, labels up to 160 wide fit the minimum, as 40 + 160 + 8 + 392 =
        // 600; a wider label widens the sheet.
        const double width = std::max(kMinimumWidth, 2 * kMargin + labelWidth + kLabelGap + controlsWidth);
        // The fixed part is both margins, the Done button and the gap above it: 20 + 28 + 18 + 20
        // = 86. Seven rows add 182, and their gaps add two of 18 and four of 10, which gives 344.
        // The loop below must use the same gaps, or the last row would not end 18 above Done.
        double height = kMargin + kButtonHeight + kGroupGap + kMargin;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            height += kRowHeight + (i == 0 ? 0 : isGroupStart(i) ? kGroupGap : kRowGap);

        auto panel = std::make_shared<platform::Panel>(Rect(0, 0, width, height), platform::TitledWindowMask);
        panel->setTitle(platform::localizedString("Preferences"));
        const auto& content = panel->contentView();
        const double controlsX = kMargin + labelWidth + kLabelGap;
        double top = height - kMargin;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (i > 0) top -= isGroupStart(i) ? kGroupGap : kRowGap;
            const Row& row = rows_[i];
            const double y = top - kRowHeight;
            if (row.label) {
                const double h = row.label->frame().height();
                row.label->setFrame(Rect(kMargin, y + (kRowHeight - h) / 2, labelWidth, h));
                content->addSubview(row.label);
            }
            double right = width - kMargin;
            // Goes from right to left so that the buttons take their widths first and control 0
            // gets the rest. In a sheet 600 wide with buttons of 80, Open starts at 500 and Choose
            // at 414; the path then ends at 408, and with labels 160 wide it starts at 188 and is
            // 220 wide.
            for (std::size_t k = row.controls.size(); k-- > 0;) {
                const auto& control = row.controls[k];
                const bool stretched = row.stretches && k == 0;
                const double w = stretched ? right - controlsX : control->frame().width();
                // Other controls keep their height within 22 to 26, so none reaches into the next
                // row; each is then centred in its row.
                const double h =
                    stretched ? 24 : std::min(kRowHeight, std::max(control->frame().height(), 22.0));
                const double x = stretched || !row.stretches ? controlsX : right - w;
                control->setFrame(Rect(x, y + (kRowHeight - h) / 2, w, h));
                content->addSubview(control);
                right = x - kButtonGap;
            }
            top = y;
        }
        done->setFrameOrigin({width - kMargin - done->frame().width(), kMargin});
        content->addSubview(done);
        c_->setSettingPanel(panel);
    }

    bool isGroupStart(std::size_t row) const {
        return std::find(groupStarts_.begin(), groupStarts_.end(), row) != groupStarts_.end();
    }

    std::shared_ptr<Controller> c_;
    std::vector<Row> rows_;
    std::vector<std::size_t> groupStarts_;
};

}  // namespace

void NXRegisterMainSettingNib() {
    if (platform::Nib::isRegistered("MainSetting")) return;
    // Each run of this function makes its own controller and sheet, and the owner gets the
    // controller only once its panel and bindings are in place.
    platform::Nib::registerNibForOwner<NXMainSettingOwner>("MainSetting", [](NXMainSettingOwner& owner) {
        auto controller = std::make_shared<NXMainSettingController>();
        SheetBuilder(controller).build();
        owner.controller = controller;
    });
}
