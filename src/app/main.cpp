// Program entry: the interface language is chosen before anything is shown, then the application
// runs once per user (a later launch hands its files to the running copy), builds its window from
// the interface file "MainMenu" and runs until the user quits.
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <memory>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "app/DNAppLanguage.h"
#include "app/InterfaceFiles.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "assistants/DNCaptureController.h"
#include "assistants/DNWatermarkPictureMaker.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "convertAndProfile/profiles/NXProfileParser.h"
#include "platform/capture/CaptureDevices.h"
#include "platform/foundation/Locale.h"
#include "platform/kit/Application.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Nib.h"

int main(int argc, char** argv) {
    // File names with non-ASCII characters need a UTF-8 character type whatever the user's locale;
    // numbers for the engines and files are written and read the same in every locale.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    platform::Locale::keepProgramNumbersPortable();
    DNSetupAppLanguage();
    // A profile's summary line reads in the interface language too.
    DNSetProfileTextTranslator([](const std::string& text) { return platform::localizedString(text); });

    platform::Application app(argc, argv, "vantrel");
    if (app.handedToRunningCopy()) return 0;
    app.terminateOnSignals();

    // The services the builders and the media list lean on: subtitle extraction and frame grabs
    // through the general engine, watermark pictures, and the thumbnail queue.
    DAZuruzivInstallBuilderServices();
    DNInstallWatermarkPictureMaker();
    DNCaptureController::installThumbnailQueue();
    platform::capture::registerTestSourcesFromEnvironment();
    NXRegisterInterfaceFiles();

    auto delegate = std::make_shared<KeloVideoZadodededAppDelegate>();
    if (!platform::Nib::loadNibNamed("MainMenu", *delegate)) {
        DNLog("The main window could not be built.");
        return 1;
    }
    app.setDelegate(delegate);
    const int status = app.run();
    DNLog("%s ended.", DNAppName().c_str());
    return status;
}
