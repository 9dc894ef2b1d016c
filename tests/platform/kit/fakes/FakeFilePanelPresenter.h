// A file panel presenter that shows nothing. It records each panel and answers with the choice
// queued by the test (Cancel when nothing is queued); sheets are answered at once.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "fakes/PresenterScope.h"
#include "platform/kit/SavePanel.h"

namespace platform::fakes {

class FakeFilePanelPresenter : public FilePanelPresenter {
public:
    struct Shown {
        bool openPanel;
        std::string directory;
        std::vector<std::string> allowedFileTypes;
        const Window* sheetParent;
        std::string title;
        // Where the real panel would open (SavePanel::startingDirectory).
        std::string startingDirectory;
    };
    struct Answer {
        bool ok = false;
        std::vector<std::string> paths;
    };

    bool runModal(SavePanel& panel, std::vector<std::string>& chosen) override;
    void beginSheet(SavePanel& panel, Window& parent,
                    std::function<void(bool, std::vector<std::string>)> done) override;

    std::deque<Answer> answers;
    std::vector<Shown> shown;

private:
    Answer nextAnswer();
};

using ScopedFilePanelPresenter = PresenterScope<FilePanelPresenter, FakeFilePanelPresenter>;

}  // namespace platform::fakes
