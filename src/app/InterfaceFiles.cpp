/*
 * Gathers the registration functions of the program's windows and panels into one call, so that
 * start-up has a single place that makes them known. Registering the main menu only stores a
 * builder under a name; its window and controller are made when that name is loaded, so these
 * calls need none of the controllers to exist yet. A new interface file needs its include and its
 * call added here.
 */
#include "app/InterfaceFiles.h"

#include "VideoEditor/DNVideoEditorController.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "app/about/NXAboutInfoController.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "app/loaderPanel/DNFileLoaderPanel.h"
#include "app/mediaInfo/NXFloatInfoWindowController.h"
#include "app/preferences/NXMainSettingController.h"
#include "app/tagEditor/DNNodeTagEditor.h"
#include "app/updates/DNYTBUpdateController.h"
#include "camera/NXCameraRecorderController.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "imageToVideo/editor/DNImageEditor.h"
#include "panels/NXProfileChooserController.h"
#include "panels/NXProfileController.h"
#include "screenrecord/DNSRWindowController.h"
#include "youtube/views/DNYoutubeParseSheet.h"
#include "youtube/views/NXVideoDownloadOption.h"
#include "youtube/views/NXYoutubeControlller.h"

// The first call returns early when its name is already registered, so repeating it changes
// nothing.
void NXRegisterInterfaceFiles() {
    NXRegisterMainMenuNib();
    NXRegisterProgressPanelNib();
    NXRegisterProfilePanelNib();
    NXRegisterProfileChooserNib();
    DNRegisterFileLoaderNib();
    DNRegisterNodeTagEditorNib();
    DNRegisterImageEditorNib();
    DNRegisterVideoEditorNib();
    NXRegisterDVDScanerNib();
    NXRegisterMainSettingNib();
    DNRegisterUpdateFormNib();
    NXRegisterAboutPanelNib();
    NXRegisterFloatInfoNib();
    DNRegisterScreenRecorderNib();
    NXRegisterCameraRecordNib();
    DNRegisterYoutubeNib();
    DNRegisterYoutubeParseViewNib();
    DNRegisterDownloadOptionNib();
}
