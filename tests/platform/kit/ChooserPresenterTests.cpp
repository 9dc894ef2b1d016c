// The real font and colour choosers: they open on the value they are given, over the window they
// are given, and hand back what the user picked, or nothing when the user cancelled.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>

#include <optional>

#include "KitTestSupport.h"
#include "platform/kit/ColorChooserPresenter.h"
#include "platform/kit/FontChooserPresenter.h"
#include "platform/kit/WindowQt.h"

using namespace platform;

namespace {

// Opens a chooser through `open` (as a sheet on a window, or modally), lets `answer` act as the
// user on the dialog once it is up.
template <class Dialog>
void runChooser(bool asSheet, const std::function<void(Window*)>& open, const std::function<void(Dialog*)>& answer) {
    // Held until the function returns, so the window outlives the sheet on it. Null means a modal
    // chooser.
    std::shared_ptr<Window> parent = asSheet ? kittest::showWindow(Rect(100, 100, 500, 400)) : nullptr;
    if (asSheet) {
        open(parent.get());
        kittest::pump();
        // Opening a sheet does not wait for the user, so the dialog is looked up after the event
        // loop has had a turn.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog came up over the window";
            return;
        }
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), WindowAccess::widget(*parent)) << "the sheet is not on its window";
        answer(dialog);
        kittest::pump();
    } else {
        // A modal open returns only once the dialog is closed, so the answer has to be arranged
        // before the call.
        kittest::answerWhenShown<Dialog>(answer);
        open(nullptr);
    }
}

struct ChooserCase {
    // Becomes part of the test's name, so it must be unique and made of characters that GoogleTest
    // accepts there.
    const char* name;
    bool asSheet;
    bool accept;
};

class KitChoosers : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(KitChoosers, TheFontDialogOpensOnTheCurrentFontAndAnswersThePick) {
    const auto& c = GetParam();
    // Without this family Qt would substitute another one, and the checks below would fail for a
    // reason that has nothing to do with the chooser.
    ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Sans"));
    const Font current("DejaVu Sans", 24, true);
    // An empty result alone could also mean that the callback never ran. The count tells the two
    // apart and requires exactly one answer, for a cancel as well.
    int calls = 0;
    std::optional<Font> chosen;
    runChooser<QFontDialog>(
        c.asSheet,
        [&](Window* parent) {
            FontChooserPresenter::shared().chooseFont(current, parent, [&](std::optional<Font> font) {
                ++calls;
                chosen = font;
            });
        },
        [&](QFontDialog* dialog) {
            // The sizes a user reads in the dialog are the program's points.
            EXPECT_EQ(dialog->currentFont().family(), "DejaVu Sans");
            EXPECT_EQ(dialog->currentFont().pointSizeF(), 24);
            EXPECT_TRUE(dialog->currentFont().bold());
            QFont picked("DejaVu Serif");
            picked.setPointSizeF(36);
            // The pick is made before the dialog is accepted or rejected, so the cancelled cases
            // prove that a changed selection is dropped, not merely that nothing was chosen.
            dialog->setCurrentFont(picked);
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        });
    EXPECT_EQ(calls, 1);
    if (c.accept) {
        ASSERT_TRUE(chosen.has_value());
        // The chooser opened on a bold font, but the picked one is regular, so the weight must
        // come from the pick too.
        EXPECT_EQ(*chosen, Font("DejaVu Serif", 36, false));
    } else {
        EXPECT_FALSE(chosen.has_value()) << "a cancelled chooser changed the font";
    }
}

TEST_P(KitChoosers, TheColourDialogOpensOnTheCurrentColourAndKeepsItsAlpha) {
    const auto& c = GetParam();
    const Color current = Color::rgb255(10, 200, 30, 0.5);
    int calls = 0;
    std::optional<Color> chosen;
    runChooser<QColorDialog>(
        c.asSheet,
        [&](Window* parent) {
            ColorChooserPresenter::shared().chooseColor(current, parent, [&](std::optional<Color> color) {
                ++calls;
                chosen = color;
            });
        },
        [&](QColorDialog* dialog) {
            // This QColor is opaque: the dialog is given the colour without the 0.5 alpha of the
            // current value.
            EXPECT_EQ(dialog->currentColor(), QColor(10, 200, 30));
            dialog->setCurrentColor(QColor(200, 100, 50));
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        });
    EXPECT_EQ(calls, 1);
    if (c.accept) {
        ASSERT_TRUE(chosen.has_value());
        // The pick carried no alpha of its own, so the 0.5 expected here is the one from the
        // colour the chooser was opened with.
        EXPECT_TRUE(chosen->isClose(Color::rgb255(200, 100, 50, 0.5))) << chosen->toString();
    } else {
        EXPECT_FALSE(chosen.has_value()) << "a cancelled chooser changed the colour";
    }
}

INSTANTIATE_TEST_SUITE_P(SheetAndModal, KitChoosers,
                         ::testing::Values(ChooserCase{"SheetPicked", true, true},
                                           ChooserCase{"SheetCancelled", true, false},
                                           ChooserCase{"ModalPicked", false, true},
                                           ChooserCase{"ModalCancelled", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
