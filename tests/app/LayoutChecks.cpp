/*
 * Measures a laid-out view tree and reports what is wrong as gtest failures. expectCleanLayout
 * gathers the showing views through collectViews, tests each one's place and text, and hands the
 * controls to expectNoOverlaps at the end. The label and button predicates only return a bool, so
 * a test can also use them alone. LanguageTest changes the preferred languages, which later tests
 * would see too, so a test calls useLanguage before it builds its views and TearDown clears the
 * choice.
 */
#include "LayoutChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"

using platform::Rect;
using platform::View;

namespace layout_checks {

void collectViews(View& root, const std::set<const View*>& skipped, std::vector<View*>& out) {
    for (const auto& sub : root.subviews()) {
        // The test comes before the recursion, so a hidden or skipped view takes everything under
        // it out as well. The root itself is neither tested nor added.
        if (sub->isHidden() || skipped.count(sub.get())) continue;
        out.push_back(sub.get());
        collectViews(*sub, skipped, out);
    }
}

std::string describe(const View& view) {
    std::ostringstream out;
    out << typeid(view).name();
    if (auto* label = dynamic_cast<const platform::TextField*>(&view))
        out << " \"" << label->stringValue() << '"';
    if (auto* button = dynamic_cast<const platform::Button*>(&view)) out << " \"" << button->title() << '"';
    const Rect f = view.frame();
    out << " at (" << f.minX() << ", " << f.minY() << ", " << f.width() << ", " << f.height() << ")";
    return out.str();
}

bool labelShowsWholeText(const platform::TextField& label) {
    // A label that shortens its text on purpose shows a path or a name that may be of any length.
    const auto mode = label.lineBreakMode();
    if (mode == platform::LineBreakMode::TruncateMiddle || mode == platform::LineBreakMode::TruncateHead)
        return true;
    const std::string text = label.stringValue();
    const Rect box = label.bounds().inset(2, 1);
    platform::AttributedString measured(text, platform::TextAttributes(label.font()));
    // Without word wrap only the width decides; the height is not compared.
    if (label.lineBreakMode() != platform::LineBreakMode::WordWrap)
        return measured.size().width <= box.width() + 0.5;
    std::istringstream words(text);
    const bool hasSpaces = text.find(' ') != std::string::npos;
    // The height alone could fit while a long word is broken in its middle, so each word must also
    // fit the width. Text without a space, such as a Japanese sentence, skips this loop and is
    // judged by height.
    for (std::string word; hasSpaces && words >> word;)
        if (label.font().widthOfString(word) > box.width()) return false;
    return measured.boundingSizeForWidth(box.width()).height <= box.height() + 0.5;
}

bool buttonShowsWholeTitle(const platform::Button& button) {
    // A throwaway button with the same type, border, font and title is sized to fit, which gives
    // the room the title needs without touching the real button. The slack of 0.5 lets a need of
    // 80.4 pass in a width of 80, but not 80.6.
    platform::Button probe;
    probe.setButtonType(button.buttonType());
    probe.setBordered(button.isBordered());
    probe.setFont(button.font());
    probe.setTitle(button.title());
    probe.sizeToFit();
    return probe.frame().width() <= button.frame().width() + 0.5 &&
           probe.frame().height() <= button.frame().height() + 0.5;
}

void expectWholeText(const View& view) {
    if (auto* label = dynamic_cast<const platform::TextField*>(&view);
        label && !label->stringValue().empty()) {
        EXPECT_TRUE(labelShowsWholeText(*label)) << describe(view) << " cuts its text";
    }
    if (auto* button = dynamic_cast<const platform::Button*>(&view); button && !button->title().empty()) {
        EXPECT_TRUE(buttonShowsWholeTitle(*button)) << describe(view) << " cuts its title";
    }
}

void expectNoOverlaps(const std::vector<std::pair<View*, Rect>>& controls) {
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Rect overlap = controls[i].second.intersection(controls[j].second);
            // Controls that only touch share no area and pass, and so does a strip 10 wide and 0.3
            // high, since both sides must exceed 0.5.
            if (overlap.width() > 0.5 && overlap.height() > 0.5)
                ADD_FAILURE() << describe(*controls[i].first) << " overlaps " << describe(*controls[j].first);
        }
}

void expectCleanLayout(View& content) {
    const Rect bounds = content.bounds();
    std::vector<View*> all;
    collectViews(content, {}, all);
    std::vector<std::pair<View*, Rect>> controls;
    for (View* v : all) {
        // A frame is relative to its own superview; in the coordinates of `content`, views from
        // different depths can be compared.
        const Rect r = v->convertRectToView(v->bounds(), &content);
        EXPECT_TRUE(bounds.containsRect(r)) << describe(*v) << " leaves its window";
        // Image views may lie under or over a control, so they stay out of the overlap check. A
        // control nested in another control would be reported.
        if (dynamic_cast<platform::Control*>(v) && !dynamic_cast<platform::ImageView*>(v))
            controls.emplace_back(v, r);
        expectWholeText(*v);
    }
    expectNoOverlaps(controls);
}

const std::vector<const char*>& programLanguages() {
    static const std::vector<const char*> languages = {"en", "de",    "ja", "fr",      "es",
                                                       "it", "pt-PT", "ko", "zh-Hans", "zh-Hant"};
    return languages;
}

std::string languageTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    // gtest allows no hyphen in a test name, so "zh-Hans" becomes "zh_Hans".
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

::testing::AssertionResult LanguageTest::useLanguage() {
    const std::string language = GetParam();
    if (language != "en" &&
        platform::Bundle::main().pathForResource("Localizable", "strings", language + ".lproj").empty())
        return ::testing::AssertionFailure() << "the bundle has no " << language << " table";
    platform::LocalizedStrings::setPreferredLanguages({language});
    platform::LocalizedStrings::resetCache();
    return ::testing::AssertionSuccess();
}

void LanguageTest::TearDown() {
    platform::LocalizedStrings::setPreferredLanguages({});
    platform::LocalizedStrings::resetCache();
}

}  // namespace layout_checks
