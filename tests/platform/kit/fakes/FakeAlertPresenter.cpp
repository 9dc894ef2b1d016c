/*
 * Answers alerts from a script instead of a screen and records what would have been shown. A modal
 * run takes the next queued answer at once. A sheet is held in a pending queue until the test
 * responds or the alert is ended, and it leaves the queue before its callback runs.
 */
#include "fakes/FakeAlertPresenter.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/kit/Button.h"

namespace platform::fakes {

namespace {

FakeAlertPresenter::Shown describe(const Alert& alert, const Window* parent) {
    FakeAlertPresenter::Shown s{alert.messageText(),
                                alert.informativeText(),
                                alert.alertStyle(),
                                {},
                                alert.showsSuppressionButton(),
                                parent,
                                alert.informativeTextSelectable()};
    // Hidden buttons are skipped, so the titles match what a user would see.
    for (const auto& b : alert.buttons())
        if (!b->isHidden()) s.buttonTitles.push_back(b->title());
    return s;
}

}  // namespace

FakeAlertPresenter::Answer FakeAlertPresenter::nextAnswer() {
    if (answers.empty()) return {};
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

void FakeAlertPresenter::applySuppression(Alert& alert, const Answer& answer) {
    if (alert.showsSuppressionButton())
        alert.suppressionButton()->setState(answer.suppress ? OnState : OffState);
}

int FakeAlertPresenter::runModal(Alert& alert) {
    shown.push_back(describe(alert, nullptr));
    const Answer a = nextAnswer();
    applySuppression(alert, a);
    return a.buttonIndex;
}

void FakeAlertPresenter::beginSheet(Alert& alert, Window& parent, std::function<void(int)> done) {
    shown.push_back(describe(alert, &parent));
    // Only the alert's address is kept, so the alert must live until its sheet is answered or
    // ended.
    pendingSheets_.push_back({&alert, std::move(done)});
}

bool FakeAlertPresenter::endSheet(Alert& alert) {
    const auto found = std::find_if(pendingSheets_.begin(), pendingSheets_.end(),
                                    [&](const Pending& p) { return p.alert == &alert; });
    if (found == pendingSheets_.end()) return false;
    // The callback is moved out first, because erase destroys the entry that found points to. It
    // is then handed to the run loop with -1 rather than called here.
    auto done = std::move(found->done);
    pendingSheets_.erase(found);
    ++endedSheets;
    RunLoop::main().perform([done = std::move(done)] {
        if (done) done(-1);
    });
    return true;
}

bool FakeAlertPresenter::respondToSheet(Answer answer) {
    if (pendingSheets_.empty()) return false;
    Pending p = std::move(pendingSheets_.front());
    pendingSheets_.pop_front();
    // The box is set first, so the callback already sees the answer's state.
    applySuppression(*p.alert, answer);
    if (p.done) p.done(answer.buttonIndex);
    return true;
}

}  // namespace platform::fakes
