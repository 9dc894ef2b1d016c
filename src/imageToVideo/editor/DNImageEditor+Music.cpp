// The background music: a table of the tracks, and the buttons that add and remove them. After
// every change the interval is fitted to the music again.
#include "imageToVideo/editor/DNImageEditor.h"
#include "imageToVideo/views/SlideshowView.h"
#include "platform/foundation/FileManager.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/Window.h"

// With no slideshow, as after the sheet is closed, the table has no rows.
int DNImageEditor::numberOfRowsInTableView(controls::TableView&) {
    return graphicsNode_ ? static_cast<int>(graphicsNode_->audioTracks().size()) : 0;
}

std::string DNImageEditor::objectValue(controls::TableView&, const controls::TableColumn& column, int row) {
    // A negative row is refused before the cast, which would turn it into a huge index.
    if (!graphicsNode_ || row < 0 || static_cast<std::size_t>(row) >= graphicsNode_->audioTracks().size())
        return {};
    const auto& track = graphicsNode_->audioTracks()[static_cast<std::size_t>(row)];
    if (!track) return {};
    if (column.identifier == "File") return platform::FileManager::lastPathComponent(track->audioPath());
    if (column.identifier == "Duration") return DNTimeStringFromSeconds(track->audioDuration());
    return "x";
}

void DNImageEditor::addMovieMusic(platform::Control*) {
    auto openPanel = platform::OpenPanel::openPanel();
    openPanel->setCanChooseFiles(true);
    openPanel->setCanChooseDirectories(false);
    openPanel->setCanCreateDirectories(false);
    openPanel->setAllowsMultipleSelection(true);
    openPanel->setAllowedFileTypes({"mp3", "m4a"});
    openPanel->setIdentifier("music");
    openPanel->setTitle(platform::localizedString("Add Music"));
    // The open panel hangs on the window that holds the preview, or on the editor's own panel when
    // the preview has none.
    platform::Window* window = slideshowViewer && slideshowViewer->window()
                                   ? slideshowViewer->window()
                                   : static_cast<platform::Window*>(panel.get());
    // The handler may run after the editor is gone, so it holds the editor only weakly; the open
    // panel is captured to read the chosen paths.
    std::weak_ptr<DNImageEditor> weak = weak_from_this();
    openPanel->beginSheetModalForWindow(window, [weak, openPanel](platform::ModalResponse code) {
        if (code != platform::ModalResponseOK) return;
        if (auto self = weak.lock()) self->appendMusicFiles(openPanel->paths());
    });
}

void DNImageEditor::appendMusicFiles(const std::vector<std::string>& files) {
    if (!graphicsNode_) return;
    // Files are sorted into readable and refused ones first, so that one bad file does not keep
    // the others out and the interval is fitted once for the whole batch.
    std::vector<std::shared_ptr<DNGraphicsAudio>> readable;
    std::string refused;
    for (const std::string& file : files) {
        if (auto track = DNGraphicsAudio::readableGraphicsAudio(file))
            readable.push_back(std::move(track));
        else
            refused += (refused.empty() ? "" : "\n") + file;
    }
    if (!readable.empty()) {
        for (auto& track : readable) graphicsNode_->audioTracks().push_back(std::move(track));
        musicChanged();
    }
    if (!refused.empty())
        showMessage(platform::localizedString("These files cannot be read as music, so they were not added:"),
                    refused);
}

void DNImageEditor::buttonCellClick(platform::Control*) {
    // A negative selected row means that nothing is selected; the test also makes the cast below
    // valid.
    if (!audioList || audioList->selectedRow() < 0) return;
    removeMusicAtIndex(static_cast<std::size_t>(audioList->selectedRow()));
}

void DNImageEditor::removeMusicAtIndex(std::size_t index) {
    if (!graphicsNode_ || index >= graphicsNode_->audioTracks().size()) return;
    auto& tracks = graphicsNode_->audioTracks();
    tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(index));
    // The row number would now name the track that moved up: with the second of three removed, row
    // 1 is the former third, and another click would remove that too.
    if (audioList) audioList->selectRowIndexes({}, false);
    musicChanged();
}

void DNImageEditor::musicChanged() {
    if (audioList) audioList->reloadData();
    // The fitted interval replaces the one in force, even one the user typed, and
    // setValueOfDuration at its end restarts the preview.
    autoCalculate();
    refreshFigures();
}
