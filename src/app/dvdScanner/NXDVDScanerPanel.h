// NXDVDScanerPanel: the Load DVD sheet and the disc scanner's other sheets on the interface kit.
// The sheet's three tabs choose a DVD in a drive (the disc pop-up), a DVD folder or a disc image
// (a path field and Browse each); OK hands the choice to the scanner (NXDiscScanerController),
// which reads it on a thread of its own under the shared progress sheet and hands the DVD node to
// the action the main window gave. The browse panels are sheets on the Load DVD sheet; a folder
// that holds no DVD is refused there with an alert. Paths are forgotten when the sheet closes.
// The interface file "NXDVDScaner" builds it for its owner, the main window controller, which
// keeps it for the whole run. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assistants/NXDiscScanerController.h"
#include "platform/kit/Nib.h"

namespace controls {
class TabView;
}
namespace platform {
class Button;
class Control;
class Panel;
class PopUpButton;
class TextField;
class Window;
}  // namespace platform
class DNLoadingSheetsPanel;
class NXAction;

class NXDVDScanerPanel : public std::enable_shared_from_this<NXDVDScanerPanel> {
public:
    enum Tab : int { TabDisc = 0, TabFolder = 1, TabImage = 2 };

    NXDVDScanerPanel();
    ~NXDVDScanerPanel();
    NXDVDScanerPanel(const NXDVDScanerPanel&) = delete;
    NXDVDScanerPanel& operator=(const NXDVDScanerPanel&) = delete;

    const std::shared_ptr<NXDiscScanerController>& scaner() const { return scaner_; }
    const std::shared_ptr<DNLoadingSheetsPanel>& progressSheet() const { return progress_; }
    // Follows the scanner's disc list in the pop-up and the mounted discs.
    void awakeFromNib();

    // What the main window asks for; each DVD node goes to `action`.
    // The sheet on the disc tab; the disc list is read again 0.25 s later.
    void showScanerPanel(const std::shared_ptr<platform::Window>& window, std::shared_ptr<NXAction> action);
    void loadDVDFolderPanel(const std::shared_ptr<platform::Window>& window,
                            std::shared_ptr<NXAction> action);
    void loadISOFilePanel(const std::shared_ptr<platform::Window>& window, std::shared_ptr<NXAction> action);
    // Dropped folders or images: no Load DVD sheet, the progress sheet at once.
    void loadDVDFoldersProgressWithoutOpenPanel_files_action(const std::shared_ptr<platform::Window>& window,
                                                             const std::vector<std::string>& paths,
                                                             std::shared_ptr<NXAction> action);
    void loadISOsProgressWithoutOpenPanel_files_action(const std::shared_ptr<platform::Window>& window,
                                                       const std::vector<std::string>& paths,
                                                       std::shared_ptr<NXAction> action);
    void showPanelWithAction_type(std::shared_ptr<NXAction> action, int tab);
    bool isShown() const { return shown_; }

    // The sheet's controls.
    void broweToSelectISOFile(platform::Control* sender);
    void broweToSelectDVDFolder(platform::Control* sender);
    // OK: closes the sheet and, 0.25 s later, shows the progress sheet and reads the choice.
    void makeChoose(platform::Control* sender);
    void cancelChoose(platform::Control* sender);
    void chooseDisc(platform::Control* sender);
    void tabViewDidSelectTabViewItem(int index);

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Panel> dvdLoadPanel;
    std::shared_ptr<controls::TabView> tabView;
    std::shared_ptr<platform::PopUpButton> chooseList;
    std::shared_ptr<platform::TextField> dvdFolderPathFeild;
    std::shared_ptr<platform::TextField> isoPathFeild;
    std::shared_ptr<platform::Button> folderBrowseButton;
    std::shared_ptr<platform::Button> isoBrowseButton;
    std::shared_ptr<platform::Button> okbutton;
    std::shared_ptr<platform::Button> cancelButton;

private:
    void rememberWindow(const std::shared_ptr<platform::Window>& window);
    void reloadDiscList();
    void updateOKButton();
    void forgetPaths();
    void endLoadSheet();

    std::shared_ptr<NXDiscScanerController> scaner_;
    std::shared_ptr<DNLoadingSheetsPanel> progress_;
    std::weak_ptr<platform::Window> attenchWindow_;
    platform::ObserverToken discsObserver_ = 0;
    bool shown_ = false;
};

// Who loads "NXDVDScaner": the main window controller.
class NXDVDScanerOwner : public platform::NibOwner {
public:
    virtual void setDVDScanerPanel(std::shared_ptr<NXDVDScanerPanel> panel) = 0;
};

// Registers the interface file "NXDVDScaner"; once is enough.
void NXRegisterDVDScanerNib();
