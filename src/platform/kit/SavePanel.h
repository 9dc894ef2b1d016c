// platform::SavePanel and OpenPanel: the file choosers, shown modally or as sheets through
// FilePanelPresenter. runModal answers ModalResponseOK with the choice in path()/paths(), or
// ModalResponseCancel. A save panel asks before replacing a file that exists; an open panel
// answers only things that exist and that it may choose (files, folders, types). Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/Forward.h"
#include "platform/kit/ModalResponse.h"

namespace platform {

class SavePanel : public std::enable_shared_from_this<SavePanel> {
public:
    SavePanel();
    virtual ~SavePanel();
    static std::shared_ptr<SavePanel> savePanel();

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message) { message_ = message; }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(const std::string& prompt) { prompt_ = prompt; }
    const std::string& nameFieldStringValue() const { return nameField_; }
    void setNameFieldStringValue(const std::string& name) { nameField_ = name; }
    // The folder shown first; empty for the one startingDirectory() picks.
    const std::string& directory() const { return directory_; }
    void setDirectory(const std::string& directory) { directory_ = directory; }
    // What the panel is for ("videos", "photos"): the folder of an accepted choice is kept in the
    // user defaults under it, and the next panel of that name opens there.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(const std::string& identifier) { identifier_ = identifier; }
    // Where a panel opens that has no directory and no folder kept for its identifier (the
    // user's Videos folder for videos, say); empty for the home folder.
    const std::string& defaultDirectory() const { return defaultDirectory_; }
    void setDefaultDirectory(const std::string& directory) { defaultDirectory_ = directory; }
    // The folder the panel opens in: directory(), else the folder kept for the identifier, else
    // defaultDirectory(), else the home folder; each only while it is a folder that exists.
    std::string startingDirectory() const;
    // Extensions without the dot; empty allows every file.
    const std::vector<std::string>& allowedFileTypes() const { return allowedFileTypes_; }
    void setAllowedFileTypes(std::vector<std::string> types) { allowedFileTypes_ = std::move(types); }
    bool canCreateDirectories() const { return canCreateDirectories_; }
    void setCanCreateDirectories(bool can) { canCreateDirectories_ = can; }
    bool showsHiddenFiles() const { return showsHiddenFiles_; }
    void setShowsHiddenFiles(bool shows) { showsHiddenFiles_ = shows; }
    virtual bool isOpenPanel() const { return false; }

    // The chosen file, after OK; a save panel adds the first allowed extension when the name
    // has none of them.
    std::string path() const { return paths_.empty() ? std::string() : paths_.front(); }
    const std::vector<std::string>& paths() const { return paths_; }

    ModalResponse runModal();
    // Without a window the panel runs modally and the handler gets the answer at once.
    void beginSheetModalForWindow(Window* window, std::function<void(ModalResponse)> handler);

    // Checks what a presenter answered and keeps what may be chosen; returns the response. The
    // folder of an accepted choice is kept for the next panel of the same identifier.
    ModalResponse acceptChoice(bool ok, const std::vector<std::string>& chosen);

protected:
    virtual std::vector<std::string> filterChoice(const std::vector<std::string>& chosen) const;
    bool hasAllowedType(const std::string& path) const;

private:
    void rememberFolderOfChoice() const;

    std::string title_, message_, prompt_, nameField_, directory_, identifier_, defaultDirectory_;
    std::vector<std::string> allowedFileTypes_;
    bool canCreateDirectories_ = true;
    bool showsHiddenFiles_ = false;
    std::vector<std::string> paths_;
};

class OpenPanel : public SavePanel {
public:
    static std::shared_ptr<OpenPanel> openPanel();

    bool canChooseFiles() const { return canChooseFiles_; }
    void setCanChooseFiles(bool can) { canChooseFiles_ = can; }
    bool canChooseDirectories() const { return canChooseDirectories_; }
    void setCanChooseDirectories(bool can) { canChooseDirectories_ = can; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    bool isOpenPanel() const override { return true; }

protected:
    std::vector<std::string> filterChoice(const std::vector<std::string>& chosen) const override;

private:
    bool canChooseFiles_ = true;
    bool canChooseDirectories_ = false;
    bool allowsMultipleSelection_ = false;
};

// Shows file panels. The shared presenter uses Qt's file dialog; tests install one that answers
// from a script. `done`/the result carry whether OK was pressed and the paths chosen.
class FilePanelPresenter {
public:
    virtual ~FilePanelPresenter() = default;
    virtual bool runModal(SavePanel& panel, std::vector<std::string>& chosen) = 0;
    virtual void beginSheet(SavePanel& panel, Window& parent,
                            std::function<void(bool ok, std::vector<std::string> chosen)> done) = 0;

    static FilePanelPresenter& shared();
    // Installs a presenter and returns the one it replaces; null goes back to the Qt presenter.
    static std::shared_ptr<FilePanelPresenter> setShared(std::shared_ptr<FilePanelPresenter> presenter);
};

}  // namespace platform
