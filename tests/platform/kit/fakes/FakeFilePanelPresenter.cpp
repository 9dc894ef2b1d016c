#include "fakes/FakeFilePanelPresenter.h"

namespace platform::fakes {

FakeFilePanelPresenter::Answer FakeFilePanelPresenter::nextAnswer() {
    if (answers.empty()) return {};
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

bool FakeFilePanelPresenter::runModal(SavePanel& panel, std::vector<std::string>& chosen) {
    shown.push_back({panel.isOpenPanel(), panel.directory(), panel.allowedFileTypes(), nullptr, panel.title(),
                     panel.startingDirectory()});
    Answer a = nextAnswer();
    chosen = a.paths;
    return a.ok;
}

void FakeFilePanelPresenter::beginSheet(SavePanel& panel, Window& parent,
                                        std::function<void(bool, std::vector<std::string>)> done) {
    shown.push_back({panel.isOpenPanel(), panel.directory(), panel.allowedFileTypes(), &parent, panel.title(),
                     panel.startingDirectory()});
    Answer a = nextAnswer();
    if (done) done(a.ok, a.paths);
}

}  // namespace platform::fakes
