/*
 * Runs a file chooser and vets what it answers. Both ways of showing a panel, modal and sheet,
 * hand it to the shared presenter and pass the raw answer to acceptChoice, which lets the virtual
 * filterChoice decide what survives and keeps that in paths_. An accepted choice leaves its folder
 * in the user defaults under the panel's identifier, where startingDirectory looks it up again.
 */
#include "platform/kit/SavePanel.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The folders of the last accepted choices, by panel identifier.
constexpr const char* kLastFoldersKey = "FilePanelLastFolders";

bool isFolder(const std::string& path) {
    std::error_code ec;
    // With the error_code overload a path that can't be examined counts as no folder instead of
    // throwing.
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

SavePanel::SavePanel() = default;
SavePanel::~SavePanel() = default;

std::shared_ptr<SavePanel> SavePanel::savePanel() {
    return std::make_shared<SavePanel>();
}

std::shared_ptr<OpenPanel> OpenPanel::openPanel() {
    return std::make_shared<OpenPanel>();
}

bool SavePanel::hasAllowedType(const std::string& path) const {
    if (allowedFileTypes_.empty()) return true;
    // extension() keeps the dot: "a.MP4" gives ".mp4", compared as "mp4", while "a." gives just
    // "." and fails the length test below.
    const std::string ext = lowercaseASCII(fs::path(path).extension().string());
    if (ext.size() < 2) return false;
    return std::any_of(allowedFileTypes_.begin(), allowedFileTypes_.end(),
                       [&](const std::string& t) { return lowercaseASCII(t) == ext.substr(1); });
}

std::vector<std::string> SavePanel::filterChoice(const std::vector<std::string>& chosen) const {
    if (chosen.empty() || chosen.front().empty()) return {};
    std::string path = chosen.front();
    // An empty type list passes hasAllowedType, so front() has an element here. The extension is
    // added, not swapped: with "png" allowed, "a.txt" becomes "a.txt.png".
    if (!hasAllowedType(path)) path += "." + allowedFileTypes_.front();
    std::error_code ec;
    // A save needs a folder to write into.
    if (!fs::is_directory(fs::path(path).parent_path(), ec)) return {};
    return {path};
}

std::vector<std::string> OpenPanel::filterChoice(const std::vector<std::string>& chosen) const {
    std::vector<std::string> kept;
    for (const std::string& path : chosen) {
        std::error_code ec;
        // status() follows symbolic links, so a link to a folder counts as a folder and a dangling
        // one is skipped.
        const fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) continue;
        const bool folder = fs::is_directory(status);
        if (folder && !canChooseDirectories_) continue;
        if (!folder && (!canChooseFiles_ || !hasAllowedType(path))) continue;
        kept.push_back(path);
        // Single selection keeps the first path that passes the checks, which need not be the
        // first one chosen.
        if (!allowsMultipleSelection_) break;
    }
    return kept;
}

ModalResponse SavePanel::acceptChoice(bool ok, const std::vector<std::string>& chosen) {
    // Cleared before anything else, so that a cancelled or rejected run doesn't leave the paths of
    // an earlier one.
    paths_.clear();
    if (!ok) return ModalResponseCancel;
    paths_ = filterChoice(chosen);
    if (paths_.empty()) return ModalResponseCancel;
    rememberFolderOfChoice();
    return ModalResponseOK;
}

std::string SavePanel::startingDirectory() const {
    if (isFolder(directory_)) return directory_;
    if (!identifier_.empty()) {
        const Value kept = UserDefaults::standard().dictionaryForKey(kLastFoldersKey)[identifier_];
        // The kept folder may have been removed since it was stored, so it is checked again before
        // use.
        if (kept.isString() && isFolder(kept.string())) return kept.string();
    }
    if (isFolder(defaultDirectory_)) return defaultDirectory_;
    return StandardFolders::homeFolder();
}

void SavePanel::rememberFolderOfChoice() const {
    if (identifier_.empty() || paths_.empty()) return;
    // The folder that held the choice: a chosen folder's too, so that it shows among its siblings.
    fs::path chosen = fs::path(paths_.front()).lexically_normal();
    // "/a/b/" has an empty last part; its parent_path is "/a/b", and the next step then yields
    // "/a".
    if (!chosen.has_filename()) chosen = chosen.parent_path();  // a folder written with a final slash
    const std::string folder = chosen.parent_path().string();
    if (!isFolder(folder)) return;
    UserDefaults& defaults = UserDefaults::standard();
    // The entire dictionary is read, changed and written back, so the folders of other identifiers
    // stay.
    Dictionary folders = defaults.dictionaryForKey(kLastFoldersKey);
    folders[identifier_] = Value(folder);
    defaults.setObject(Value(std::move(folders)), kLastFoldersKey);
}

ModalResponse SavePanel::runModal() {
    // Holds the panel while the dialog runs, even if the last outside owner lets go. Unlike
    // shared_from_this, this gives null instead of throwing for a panel without a shared owner.
    auto keep = weak_from_this().lock();
    std::vector<std::string> chosen;
    const bool ok = FilePanelPresenter::shared().runModal(*this, chosen);
    return acceptChoice(ok, chosen);
}

void SavePanel::beginSheetModalForWindow(Window* window, std::function<void(ModalResponse)> handler) {
    if (!window) {
        const ModalResponse response = runModal();
        if (handler) handler(response);
        return;
    }
    // The callback owns the panel through keep until it is destroyed. Without a shared owner keep
    // is null and self is a bare pointer, so such a panel must outlive the sheet.
    auto keep = weak_from_this().lock();
    SavePanel* self = this;
    FilePanelPresenter::shared().beginSheet(
        *this, *window, [keep, self, handler = std::move(handler)](bool ok, std::vector<std::string> chosen) {
            const ModalResponse response = self->acceptChoice(ok, chosen);
            if (handler) handler(response);
        });
}

}  // namespace platform
