// An alert presenter that shows nothing. It records each alert as it was shown and answers with
// the button index (and suppression box state) queued by the test; with nothing queued it
// answers the first button. Sheets wait in `pendingSheets` until respondToSheet.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fakes/PresenterScope.h"
#include "platform/kit/Alert.h"

namespace platform::fakes {

class FakeAlertPresenter : public AlertPresenter {
public:
    struct Shown {
        std::string messageText;
        std::string informativeText;
        AlertStyle style;
        std::vector<std::string> buttonTitles;  // the shown buttons only
        bool showsSuppressionButton;
        const Window* sheetParent;  // null for a modal alert
        bool informativeTextSelectable = false;
    };
    struct Answer {
        int buttonIndex = 0;
        bool suppress = false;
    };

    int runModal(Alert& alert) override;
    void beginSheet(Alert& alert, Window& parent, std::function<void(int)> done) override;
    // Takes the alert's waiting sheet away and answers it as dismissed (-1), as the real presenter
    // does; the answer comes from the main loop.
    bool endSheet(Alert& alert) override;

    // Answers the oldest sheet still waiting; false when none waits.
    bool respondToSheet(Answer answer);
    size_t pendingSheetCount() const { return pendingSheets_.size(); }
    // How many sheets the program took down itself.
    int endedSheets = 0;

    std::deque<Answer> answers;
    std::vector<Shown> shown;

private:
    struct Pending {
        Alert* alert;
        std::function<void(int)> done;
    };
    Answer nextAnswer();
    static void applySuppression(Alert& alert, const Answer& answer);
    std::deque<Pending> pendingSheets_;
};

using ScopedAlertPresenter = PresenterScope<AlertPresenter, FakeAlertPresenter>;

}  // namespace platform::fakes
