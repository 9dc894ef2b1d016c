/*
 * Runs the program from launch to termination on top of Qt's event loop. Construction collects the
 * arguments and, when given an instance name, offers their files to a running copy; run() then
 * launches through the delegate and enters the loop, or returns at once if the files were taken.
 * Files from later launches are queued until launching begins and go straight to the delegate
 * afterwards. The routes to termination meet in willTerminate, which acts once and ends the loop.
 * A stack of windows tracks nested modal sessions.
 */
#include "platform/kit/Application.h"

#include <QApplication>
#include <QClipboard>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GuiApplication.h"
#include "platform/kit/DraggingInfo.h"
#include "platform/kit/InstanceChannel.h"
#include "platform/kit/Menu.h"
#include "platform/kit/ToolkitTranslations.h"
#include "platform/kit/Window.h"
#include "platform/kit/WindowPresenter.h"
#include "platform/kit/WindowQt.h"

namespace platform {

namespace {

Application* g_shared = nullptr;

}  // namespace

Application::Application(int& argc, char** argv, const std::string& instanceName) {
    if (!GuiApplication::exists()) host_ = std::make_unique<GuiApplication>(argc, argv);
    // Copied after the host is made, because Qt removes the options it recognises from argc and
    // argv.
    for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
    // The first instance made stays the shared one; a later one does not replace it.
    if (!g_shared) g_shared = this;
    // A tool window closing while the main window is hidden must not end the program.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    // The toolkit's own windows (the file panels) speak the language chosen before this point.
    ToolkitTranslations::install();
    // Needs arguments_ to be filled, since the files offered to the running copy come from there.
    if (!instanceName.empty()) runOncePerUser(instanceName);
}

// Used for the fallback in shared(). It has no arguments, so finishLaunching finds no files to
// open, and shared() rather than this constructor registers it.
Application::Application() {
    GuiApplication::ensure();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    ToolkitTranslations::install();
}

Application::~Application() {
    if (g_shared == this) g_shared = nullptr;
}

Application& Application::shared() {
    if (!g_shared) {
        static Application fallback;
        g_shared = &fallback;
    }
    return *g_shared;
}

bool Application::exists() {
    return g_shared != nullptr;
}

void Application::runOncePerUser(const std::string& instanceName) {
    // Read before the channel starts: the same list is offered to a running copy and, if there is
    // none, kept for finishLaunching.
    launchFiles_ = filesFromArguments(arguments_);
    instanceChannel_ = std::make_unique<InstanceChannel>(
        InstanceChannel::socketPathFor(instanceName),
        [this](const std::vector<std::string>& files) { receiveFiles(files); });
    handedOver_ = instanceChannel_->start(launchFiles_) == InstanceChannel::Outcome::HandedOver;
}

void Application::receiveFiles(const std::vector<std::string>& files) {
    // The delegate is promised absolute paths of things that exist, whoever sent them.
    std::vector<std::string> existing;
    for (const std::string& file : files) {
        // With an error code, exists() reports a failed lookup as false instead of throwing, so an
        // unreadable path is dropped like a missing one.
        std::error_code ec;
        const std::filesystem::path path(file);
        if (path.is_absolute() && std::filesystem::exists(path, ec)) existing.push_back(file);
    }
    // Before the launch the files join those of the arguments, and finishLaunching opens them in
    // one call. Nothing is sent to the delegate when no file is left.
    if (!launched_) {
        launchFiles_.insert(launchFiles_.end(), existing.begin(), existing.end());
        return;
    }
    if (auto d = delegate(); d && !existing.empty()) d->openFiles(*this, existing);
}

void Application::setMainMenu(std::shared_ptr<Menu> menu) {
    mainMenu_ = std::move(menu);
    WindowAccess::mainMenuChanged();
}

// Keeps the order of the arguments and does not remove duplicates. In the folder /tmp, the
// arguments "-v", "a.txt", "--", "-b" give /tmp/a.txt and /tmp/-b if both exist: "-v" is skipped
// as an option, while "-b" comes after "--" and counts as a name.
std::vector<std::string> Application::filesFromArguments(const std::vector<std::string>& arguments) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (argument.empty()) continue;
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument[0] == '-') continue;
        std::string path = argument;
        if (argument.rfind("file:", 0) == 0) {
            auto decoded = filenamesFromURIList(argument);
            if (decoded.empty()) {
                std::fprintf(stderr, "cannot open %s: not a local file\n", argument.c_str());
                continue;
            }
            path = decoded.front();
        }
        std::error_code ec;
        fs::path absolute = fs::absolute(path, ec);
        if (ec || !fs::exists(absolute, ec)) {
            std::fprintf(stderr, "cannot open %s: no such file or folder\n", argument.c_str());
            continue;
        }
        // Tidies the path as text only, without following symbolic links: /tmp/x/../a.txt becomes
        // /tmp/a.txt.
        files.push_back(absolute.lexically_normal().string());
    }
    return files;
}

void Application::finishLaunching() {
    if (launched_ || handedOver_) return;
    // Set before the delegate is called, so a nested finishLaunching does nothing and files
    // received from here on are not queued in a list that has already been emptied.
    launched_ = true;
    auto d = delegate();
    if (d) d->applicationWillFinishLaunching(*this);
    // Once per user, the arguments were read when the copy started.
    const auto files = instanceChannel_ ? std::exchange(launchFiles_, {}) : filesFromArguments(arguments_);
    if (d && !files.empty()) d->openFiles(*this, files);
    if (d) d->applicationDidFinishLaunching(*this);
}

int Application::run() {
    if (handedOver_) return 0;
    finishLaunching();
    const int status = QCoreApplication::exec();
    // Work handed to the main thread before the background queues finished still holds what it
    // was given (media, views); it is delivered now, while the application object exists, instead
    // of being destroyed with it.
    QCoreApplication::sendPostedEvents();
    return status;
}

// Later leaves terminating_ set, so further calls do not ask again until the reply comes. Cancel
// changes nothing, and the next call asks afresh.
void Application::terminate() {
    if (terminating_) return;
    const TerminateReply reply =
        delegate() ? delegate()->applicationShouldTerminate(*this) : TerminateReply::Now;
    if (reply == TerminateReply::Now) willTerminate();
    if (reply == TerminateReply::Later) terminating_ = true;
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate) {
    // A reply counts only while one is awaited, that is, after the delegate has returned Later.
    if (!terminating_) return;
    terminating_ = false;
    if (shouldTerminate) willTerminate();
}

void Application::terminateWithoutAsking() {
    if (willTerminateSent_) return;
    // Drops a pending Later, so a reply that still arrives is ignored.
    terminating_ = false;
    willTerminate();
}

void Application::willTerminate() {
    if (willTerminateSent_) return;
    // Set first, so that a delegate or observer that asks to terminate again cannot repeat the
    // sequence.
    willTerminateSent_ = true;
    if (auto d = delegate()) d->applicationWillTerminate(*this);
    NotificationCenter::defaultCenter().post(ApplicationWillTerminateNotification, this);
    QCoreApplication::quit();
}

ModalResponse Application::runModalForWindow(Window& window) {
    modalWindows_.push_back(&window);
    const ModalResponse code = WindowPresenter::shared().runModal(window);
    // Removes the newest entry for this window rather than just the last one, as the same window
    // may be listed twice. base() points one past the element a reverse iterator stands for, hence
    // the next(): with A, B, A, the final A goes.
    if (auto it = std::find(modalWindows_.rbegin(), modalWindows_.rend(), &window);
        it != modalWindows_.rend())
        modalWindows_.erase(std::next(it).base());
    return code;
}

// Stops the innermost session only; its entry is removed when runModal returns to
// runModalForWindow.
void Application::stopModalWithCode(ModalResponse code) {
    if (Window* window = modalWindow()) WindowPresenter::shared().stopModal(*window, code);
}

Window* Application::keyWindow() const {
    for (Window* w : Window::windows())
        if (w->isKeyWindow()) return w;
    return nullptr;
}

void Application::beep() {
    QApplication::beep();
}

void Application::requestUserAttention(AttentionRequest kind) {
    if (QApplication::activeWindow() != nullptr) return;
    // Qt lets an informational request's hint end after a while and keeps a critical one.
    const int duration = kind == AttentionRequest::Critical ? 0 : 3000;
    for (Window* w : Window::windows())
        if (w->isVisible())
            if (auto* widget = WindowAccess::widget(*w)) QApplication::alert(widget, duration);
}

std::string Application::pasteboardString() {
    GuiApplication::ensure();
    return QGuiApplication::clipboard()->text().toStdString();
}

void Application::setPasteboardString(const std::string& text) {
    GuiApplication::ensure();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace platform
