// Every window, sheet and panel that the program's interface files build, laid out in each
// language the program speaks and in a made-up language whose texts are longer than any: no text
// is wider than its control, no two controls that show side by side overlap, no control reaches
// out of the view that holds it, and in the made-up language every text that shows came through
// the language tables. An interface file registered later is covered as soon as the program
// registers it; one whose owner cannot be made on its own needs a line in abstractOwners below.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "LayoutChecks.h"
#include "PseudoLanguage.h"
#include "Utilities/Utilities.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "app/InterfaceFiles.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "app/loaderPanel/DNFileLoaderPanel.h"
#include "app/preferences/NXMainSettingController.h"
#include "app/tagEditor/DNNodeTagEditor.h"
#include "controls/TabView.h"
#include "convertAndProfile/profiles/NXProfileParser.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "imageToVideo/editor/DNImageEditor.h"
#include "panels/NXProfileChooserController.h"
#include "platform/kit/Application.h"
#include "platform/kit/ClipView.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/Nib.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/Window.h"

using layout_checks::describe;
using platform::Rect;
using platform::View;

namespace {

// An owner that keeps what the interface file hands it.
#define KEEPING_OWNER(Name, Interface, Setter, Made)                                 \
    struct Name : Interface {                                                        \
        void Setter(std::shared_ptr<Made> made) override { kept = std::move(made); } \
        std::shared_ptr<Made> kept;                                                  \
    }
// Each owner holds a shared pointer to the object it is given. That keeps the object alive while
// the windows built with it are being checked.
KEEPING_OWNER(FileLoaderOwner, DNFileLoaderOwner, setFileLoader, DNFileLoader);
KEEPING_OWNER(ImageEditorOwner, DNImageEditorOwner, setImageEditor, DNImageEditor);
KEEPING_OWNER(VideoEditorOwner, DNVideoEditorControllerOwner, setVideoEditorController,
              DNVideoEditorController);
KEEPING_OWNER(DVDScanerOwner, NXDVDScanerOwner, setDVDScanerPanel, NXDVDScanerPanel);
KEEPING_OWNER(ProgressPanelOwner, NXProgressPanelOwner, setProgressController, NXProgressController);
KEEPING_OWNER(TagEditorOwner, DNNodeTagEditorOwner, setNodeTagEditor, DNNodeTagEditor);
KEEPING_OWNER(ProfileChooserOwner, NXProfileChooserOwner, setProfileChooser, NXProfileChooserController);
#undef KEEPING_OWNER

// Owners for the interface files whose owner class is only an interface.
const std::map<std::string, std::function<std::shared_ptr<platform::NibOwner>()>>& abstractOwners() {
    // Keyed by the name under which the interface file is registered. The map is built once, but
    // each call of an entry makes a new owner, so no state passes from one language's run to the
    // next.
    static const std::map<std::string, std::function<std::shared_ptr<platform::NibOwner>()>> owners = {
        {"DNFileLoader", [] { return std::make_shared<FileLoaderOwner>(); }},
        {"DNImageEditor", [] { return std::make_shared<ImageEditorOwner>(); }},
        {"VideoEditor", [] { return std::make_shared<VideoEditorOwner>(); }},
        {"NXDVDScaner", [] { return std::make_shared<DVDScanerOwner>(); }},
        {"NXProgressPanel", [] { return std::make_shared<ProgressPanelOwner>(); }},
        {"NodeTagEditor", [] { return std::make_shared<TagEditorOwner>(); }},
        {"profileChooserPanel", [] { return std::make_shared<ProfileChooserOwner>(); }},
    };
    return owners;
}

// window() hands the content view to container(), which goes down the tree, sending each visible
// view through texts() and each tab view through tabView(), which comes back to container() for
// every page. Problems are added as failures without stopping, so one run lists them all.
class WindowCheck {
public:
    // The names gathered here matter only in the made-up language; in the others language()
    // returns before it reads them.
    explicit WindowCheck(bool pseudo) : pseudo_(pseudo) {
        names_.insert(DNAppName());
        for (const std::string& name : NXMainSettingController().defaultAudioLangValus()) names_.insert(name);
    }

    // A window without a content view has only its title checked.
    void window(platform::Window& window) {
        SCOPED_TRACE("window \"" + window.title() + "\"");
        language(window.title(), "its title");
        if (window.contentView()) container(*window.contentView());
    }

    void menu(const platform::Menu& menu) {
        for (const auto& item : menu.items()) {
            // Skipping a hidden item also skips its whole submenu, as neither can be seen.
            if (item->isSeparatorItem() || item->isHidden()) continue;
            language(item->title(), "a menu item");
            if (item->submenu()) this->menu(*item->submenu());
        }
    }

private:
    // A shown text that did not come through the tables lacks the made-up language's mark. Names
    // stay as they are: the program's own, and the languages the preferences offer, each named
    // in its own tongue.
    void language(const std::string& text, const std::string& where, const View* view = nullptr) {
        // In a real language this returns at once, so those runs check only how the texts fit. In
        // the made-up language a text passes if the mark stands anywhere in it, so a text put
        // together from a translated part and a plain one is accepted.
        if (!pseudo_ || text.empty() || text.find(pseudo_language::kOpeningMark) != std::string::npos ||
            pseudo_language::isLanguageNeutral(text) || names_.count(text))
            return;
        ADD_FAILURE() << "\"" << text << "\" in " << where << (view ? " of " + describe(*view) : "")
                      << " is not translated";
    }

    // Controls are gathered per parent, so only siblings are tested for overlap. Their frames are
    // all in the parent's coordinates and need no conversion.
    void container(View& parent) {
        std::vector<std::pair<View*, Rect>> controls;
        // What a clip view holds may be larger than its visible part, so reaching out of it is
        // normal. Overlaps inside it are still reported.
        const bool scrolls = dynamic_cast<platform::ClipView*>(&parent) != nullptr;
        for (const auto& shared : parent.subviews()) {
            View& view = *shared;
            // Leaves out everything inside a hidden view too, since the walk does not go down into
            // it.
            if (view.isHidden()) continue;
            const bool isControl =
                dynamic_cast<platform::Control*>(&view) && !dynamic_cast<platform::ImageView*>(&view);
            if (isControl) {
                controls.emplace_back(&view, view.frame());
                if (!scrolls && !parent.bounds().containsRect(view.frame()))
                    ADD_FAILURE() << describe(view) << " reaches out of " << describe(parent);
            }
            texts(view);
            // A tab view shows one page at a time, so it needs its pages selected in turn; a plain
            // walk would see only the current one.
            if (auto* tabs = dynamic_cast<controls::TabView*>(&view))
                tabView(*tabs);
            else
                container(view);
        }
        layout_checks::expectNoOverlaps(controls);
    }

    void tabView(controls::TabView& tabs) {
        // Remembered because the loop changes the selection, and put back at the end so that the
        // check leaves the window as it found it.
        const int selected = tabs.indexOfSelectedItem();
        for (int i = 0; i < tabs.numberOfTabViewItems(); ++i) {
            const auto& item = tabs.tabViewItems()[static_cast<size_t>(i)];
            SCOPED_TRACE("tab \"" + item->label() + "\"");
            language(item->label(), "a tab", &tabs);
            // Two ways for a tab to be cut: its label is wider than the room inside the tab, or
            // the tab itself runs past the right end of the view. Half a unit is allowed for
            // rounding.
            if (item->sizeOfLabel(false).width > tabs.labelRectOfTabAtIndex(i).width() + 0.5 ||
                tabs.rectOfTabAtIndex(i).maxX() > tabs.bounds().maxX() + 0.5)
                ADD_FAILURE() << "the tab \"" << item->label() << "\" of " << describe(tabs) << " is cut";
            // The page has to be selected first, so that container() walks this tab's controls and
            // not those of the tab before.
            tabs.selectTabViewItemAtIndex(i);
            container(tabs);
        }
        tabs.selectTabViewItemAtIndex(selected);
    }

    void texts(View& view) {
        if (auto* field = dynamic_cast<platform::TextField*>(&view)) {
            // The value of an editable field is the user's own text, so only the placeholder is
            // checked, and no width is measured.
            if (field->isEditable()) {
                language(field->placeholderString(), "the placeholder", &view);
                return;
            }
            language(field->stringValue(), "the label", &view);
            layout_checks::expectWholeText(view);
        } else if (auto* popUp = dynamic_cast<platform::PopUpButton*>(&view)) {
            // A pull-down shows its first item as its title; a pop-up shows any item chosen.
            const auto titles = popUp->itemTitles();
            for (size_t i = 0; i < titles.size(); ++i) {
                const std::string& title = titles[i];
                language(title, "a pop-up item", &view);
                if (popUp->pullsDown() && i > 0) continue;
                // A throwaway button with the same font and just this one title tells how wide the
                // control must be with its arrow and margins, which the width of the text alone
                // would not. With a frame 120 wide, a probe of 120.4 passes and one of 120.6 is
                // reported.
                platform::PopUpButton probe;
                probe.setFont(popUp->font());
                probe.addItemWithTitle(title);
                probe.sizeToFit();
                if (probe.frame().width() > popUp->frame().width() + 0.5)
                    ADD_FAILURE() << "the item \"" << title << "\" of " << describe(view) << " is cut";
            }
        } else if (auto* combo = dynamic_cast<platform::ComboBox*>(&view)) {
            // The entries of a combo box are checked for translation only, not for width.
            for (const std::string& title : combo->items()) language(title, "a combo box item", &view);
        } else if (auto* segments = dynamic_cast<platform::SegmentedControl*>(&view)) {
            // The width is shared out equally, less 8 for the space around each label: three
            // segments in 240 leave 80 - 8 = 72 each. The lower limit of 1 avoids a division by
            // zero when there are no segments.
            const double room = segments->frame().width() / std::max(1, segments->segmentCount()) - 8;
            for (int i = 0; i < segments->segmentCount(); ++i) {
                const std::string label = segments->labelForSegment(i);
                language(label, "a segment", &view);
                if (segments->font().widthOfString(label) > room)
                    ADD_FAILURE() << "the segment \"" << label << "\" of " << describe(view) << " is cut";
            }
        } else if (auto* button = dynamic_cast<platform::Button*>(&view)) {
            language(button->title(), "the title", &view);
            layout_checks::expectWholeText(view);
        }
    }

    bool pseudo_;
    std::set<std::string> names_;
};

// The test parameters are pointers and not copies of the text, so every name in the list must stay
// valid until the tests have run.
std::vector<const char*> languagesAndPseudo() {
    auto languages = layout_checks::programLanguages();
    languages.push_back(pseudo_language::kLanguage);
    return languages;
}

class EveryWindow : public layout_checks::LanguageTest {};

TEST_P(EveryWindow, FitsItsTextsAndSpeaksTheLanguage) {
    ASSERT_TRUE(useLanguage());
    const bool pseudo = std::string(GetParam()) == pseudo_language::kLanguage;
    // Sends the profile texts through the same tables as the rest. It is set before any interface
    // file is loaded, so that texts put into controls while loading are already translated.
    DNSetProfileTextTranslator([](const std::string& text) { return platform::localizedString(text); });
    NXRegisterInterfaceFiles();
    WindowCheck check(pseudo);
    for (const std::string& name : platform::Nib::registeredNames()) {
        SCOPED_TRACE("interface file " + name);
        // A copy of the window list from before loading. The windows that belong to this interface
        // file are the ones missing from it, whether or not the owner has an outlet for them.
        const auto before = platform::Window::windows();
        auto owner = platform::Nib::makeOwner(name);
        // The owner registered with the interface file comes first; the table above is only asked
        // when there is none.
        if (!owner && abstractOwners().count(name)) owner = abstractOwners().at(name)();
        if (!owner) {
            ADD_FAILURE() << "nothing makes an owner for the interface file " << name;
            // A missing owner is reported and the next interface file still gets its turn, whereas
            // a file that fails to load ends the run for this language.
            continue;
        }
        ASSERT_TRUE(platform::Nib::loadNibNamed(name, *owner));
        std::vector<platform::Window*> made;
        for (platform::Window* window : platform::Window::windows())
            if (std::find(before.begin(), before.end(), window) == before.end()) made.push_back(window);
        EXPECT_FALSE(made.empty()) << "the interface file " << name << " builds no window";
        for (platform::Window* window : made) check.window(*window);
        // The menu bar belongs to the application and not to a window, so the walk through the
        // windows does not reach it.
        if (name == "MainMenu" && platform::Application::shared().mainMenu())
            check.menu(*platform::Application::shared().mainMenu());
        // The owner lives until the end of this pass, so the windows are closed while what it
        // holds still exists. Clearing the main menu keeps it from lasting into the next interface
        // file.
        for (platform::Window* window : made) window->close();
        platform::Application::shared().setMainMenu(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryWindow, ::testing::ValuesIn(languagesAndPseudo()),
                         layout_checks::languageTestName);

}  // namespace
