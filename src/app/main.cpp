// Program entry: sets up the platform, the support folder and the log, then hands over to the
// application.
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "assistants/DNCaptureController.h"
#include "assistants/DNWatermarkPictureMaker.h"
#include "convertAndProfile/DNProfileManager.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "platform/foundation/CoreApplication.h"
#include "platform/foundation/NotificationCenter.h"

int main(int argc, char** argv) {
    // File names with non-ASCII characters need a UTF-8 character type whatever the user's locale.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    platform::CoreApplication app(argc, argv);

    DNCreateDirectory(DNAppSupportFolder());
    DNLog("BUILD DATE:%s %s", __DATE__, __TIME__);
    // A damaged catalogue could only give broken conversions: the check ends the program then.
    DNProfileManager::checkWhetherAppDamaged();

    // The services the builders and the media list lean on: subtitle extraction and frame grabs
    // through the general engine, watermark pictures, and the thumbnail queue.
    DAZuruzivInstallBuilderServices();
    DNInstallWatermarkPictureMaker();
    DNCaptureController::installThumbnailQueue();
    DNLog("The main window is not built yet; exiting.");
    std::printf("%s: the main window is not built yet. Log: %s\n", DNAppName().c_str(),
                DNLogFilePath().c_str());

    DNProfileManager::profileManager().synchronize();
    platform::NotificationCenter::defaultCenter().post(platform::ApplicationWillTerminateNotification);
    return 0;
}
