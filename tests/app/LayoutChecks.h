// Checks of a laid-out window that the interface tests share: which views show, how to name one
// in a failure, whether a label or a button shows its whole text, a sheet that is clean, and the
// program's languages to lay it out in.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/Button.h"
#include "platform/kit/TextField.h"
#include "platform/kit/View.h"

namespace layout_checks {

// Every view under `root` that shows, except those in `skipped` and what they hold.
void collectViews(platform::View& root, const std::set<const platform::View*>& skipped,
                  std::vector<platform::View*>& out);

template <class T>
std::vector<T*> viewsOfType(platform::View& root) {
    std::vector<platform::View*> all;
    collectViews(root, {}, all);
    std::vector<T*> typed;
    for (platform::View* v : all)
        if (auto* t = dynamic_cast<T*>(v)) typed.push_back(t);
    return typed;
}

// The view's class, text and frame, for failure messages.
std::string describe(const platform::View& view);

// Whether a label's text shows whole: wrapped text fits the height and breaks only between words,
// one-line text fits the width.
bool labelShowsWholeText(const platform::TextField& label);
bool buttonShowsWholeTitle(const platform::Button& button);

// A label or button shows its whole text.
void expectWholeText(const platform::View& view);
// No two of the controls, each with its frame in one view's coordinates, overlap.
void expectNoOverlaps(const std::vector<std::pair<platform::View*, platform::Rect>>& controls);
// Every view that shows lies inside `content`, shows its whole text, and no control overlaps
// another.
void expectCleanLayout(platform::View& content);

// The languages the program speaks, English first, and a test name for each.
const std::vector<const char*>& programLanguages();
std::string languageTestName(const ::testing::TestParamInfo<const char*>& info);

// A test run once per language: useLanguage makes the parameter the interface language, or fails
// when the bundle has no table for it; the language is reset afterwards.
class LanguageTest : public ::testing::TestWithParam<const char*> {
protected:
    ::testing::AssertionResult useLanguage();
    void TearDown() override;
};

}  // namespace layout_checks
