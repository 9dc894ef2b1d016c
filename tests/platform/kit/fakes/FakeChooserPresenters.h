// Font and colour chooser presenters that show nothing. Each records what it was opened on and
// over which window, and answers with the choice queued by the test (a cancel when nothing is
// queued); sheets are answered at once, as a person who chose quickly would.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "fakes/PresenterScope.h"
#include "platform/kit/ColorChooserPresenter.h"
#include "platform/kit/FontChooserPresenter.h"

namespace platform::fakes {

template <class Value>
struct ChooserScript {
    struct Shown {
        Value current;
        const Window* parent;
    };
    std::deque<std::optional<Value>> answers;
    std::vector<Shown> shown;

    std::optional<Value> answer(const Value& current, const Window* parent) {
        shown.push_back({current, parent});
        if (answers.empty()) return std::nullopt;
        auto next = answers.front();
        answers.pop_front();
        return next;
    }
};

class FakeFontChooserPresenter : public FontChooserPresenter, public ChooserScript<Font> {
public:
    void chooseFont(const Font& current, Window* parent, std::function<void(std::optional<Font>)> done) override {
        auto chosen = answer(current, parent);
        if (done) done(chosen);
    }
};

class FakeColorChooserPresenter : public ColorChooserPresenter, public ChooserScript<Color> {
public:
    void chooseColor(const Color& current, Window* parent, std::function<void(std::optional<Color>)> done) override {
        auto chosen = answer(current, parent);
        if (done) done(chosen);
    }
};

using ScopedFontChooserPresenter = PresenterScope<FontChooserPresenter, FakeFontChooserPresenter>;
using ScopedColorChooserPresenter = PresenterScope<ColorChooserPresenter, FakeColorChooserPresenter>;

}  // namespace platform::fakes
