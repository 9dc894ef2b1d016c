/*
 * Turns a request for a mail message into an argument vector, hands it to a runner that starts the
 * mail program, and passes the outcome back through the main run loop. sendEmailWithMail leads the
 * way: it checks the address, builds the arguments, fetches the current runner and wraps the
 * caller's completion. The one piece of shared state is the replaceable runner, which is read and
 * set under a lock. The library and script operations start no program and end in false or, for
 * unequal counts, an exception.
 */
#include "app/support/NXAppleScriptHandle.h"

#include <memory>
#include <mutex>

#include "Utilities/DNLogger.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Task.h"

namespace {

// Guards customRunner, which may be replaced on one thread while another sends a message.
std::mutex runnerLock;
NXAppleScriptHandle::MailRunner customRunner;

// Needs at least the program name in argv, as front() is taken unchecked. The name is looked up in
// the search path, so a bare "xdg-email" is enough.
void runWithTask(const std::vector<std::string>& argv, std::function<void(bool)> done) {
    auto task = std::make_shared<platform::Task>();
    task->setLaunchPath(argv.front());
    task->setSearchesPath(true);
    task->setArguments(std::vector<std::string>(argv.begin() + 1, argv.end()));
    task->setStandardInput(platform::Task::Stream::nullDevice());
    task->setStandardOutput(platform::Task::Stream::nullDevice());
    task->setStandardError(platform::Task::Stream::nullDevice());
    // Set before launch, since the program may end at once. Only a normal exit with status 0
    // counts as success; an end by a signal reports false.
    task->setTerminationHandler([done](int status, platform::Task::TerminationReason reason) {
        done(reason == platform::Task::TerminationReason::Exit && status == 0);
    });
    if (!task->launch()) {
        DNLog("The mail program could not be started: %s", task->launchError().c_str());
        done(false);
        return;
    }
    // The mail program may stay open long after the request; the task reaps it on its own.
    task->detach();
}

// Returns a copy, so the lock is free again before the runner is called. A runner may then call
// setMailRunner itself without blocking, and a replacement does not disturb a request under way.
NXAppleScriptHandle::MailRunner currentRunner() {
    std::lock_guard<std::mutex> hold(runnerLock);
    return customRunner ? customRunner : NXAppleScriptHandle::MailRunner(runWithTask);
}

// The runner may answer on any thread, so the completion is handed to the main run loop and not
// called here.
void reportOnMainThread(std::function<void(bool)> completion, bool started) {
    if (!completion) return;
    platform::RunLoop::main().perform([completion, started] { completion(started); });
}

}  // namespace

std::vector<std::string> NXAppleScriptHandle::mailArgumentVector(const std::string& address,
                                                                 const std::string& subject,
                                                                 const std::vector<std::string>& attachments,
                                                                 const std::string& body) {
    std::string oneLine = subject;
    for (char& c : oneLine) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and would be
        // blanked as control characters. "A", newline, "B" becomes "A B", while accented letters
        // stay whole.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    std::vector<std::string> argv{"xdg-email", "--utf8", "--subject", oneLine, "--body", body};
    for (const auto& path : attachments) {
        if (path.empty()) continue;
        argv.push_back("--attach");
        argv.push_back(path);
    }
    // Added without a check, so the caller must have passed it through isPlainMailAddress; a
    // leading "-" could be read as an option.
    argv.push_back(address);
    return argv;
}

bool NXAppleScriptHandle::isPlainMailAddress(const std::string& address) {
    // There must be exactly one "@" with something on both sides: "a@b" passes, while "@b", "a@"
    // and "a@b@c" do not. Letters are ASCII only, so an address with an accented letter is refused
    // too.
    const std::size_t at = address.find('@');
    if (address.empty() || address.front() == '-' || at == 0 || at == std::string::npos ||
        at + 1 == address.size() || address.find('@', at + 1) != std::string::npos)
        return false;
    for (unsigned char c : address) {
        // Anything a mail address may hold; no "?", "&" or "%" that would add header fields.
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '_' || c == '-' || c == '+' || c == '@';
        if (!allowed) return false;
    }
    return true;
}

void NXAppleScriptHandle::sendEmailWithMail(const std::string& address, const std::string& subject,
                                            const std::vector<std::string>& attachments,
                                            const std::string& body, std::function<void(bool)> completion) {
    if (!isPlainMailAddress(address)) {
        DNLog("No message was composed: \"%s\" is not a mail address.", address.c_str());
        reportOnMainThread(std::move(completion), false);
        return;
    }
    // The callback owns its copies of the completion and the address, because the runner may call
    // it long after this function has returned.
    currentRunner()(mailArgumentVector(address, subject, attachments, body),
                    [completion = std::move(completion), address](bool started) {
                        if (!started) DNLog("No mail program took the message to %s.", address.c_str());
                        reportOnMainThread(completion, started);
                    });
}

bool NXAppleScriptHandle::copyMediaFile2iTunes(const std::vector<std::string>& files) {
    std::vector<std::string> titles;
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is the
    // title. "/a/b.mp4" gives "b.mp4".
    for (const auto& path : files) titles.push_back(path.substr(path.find_last_of('/') + 1));
    return copyMediaFile2iTunes_destTitle(files, titles);
}

bool NXAppleScriptHandle::copyMediaFile2iTunes_destTitle(const std::vector<std::string>& files,
                                                         const std::vector<std::string>& titles) {
    // The counts are checked before anything else, so a mismatch throws even though equal lists
    // only lead to a log line and false.
    if (files.size() != titles.size())
        throw platform::Exception("Count did not match exception", "param <files count != titles count>");
    DNLog("%zu files were not added to a media library: this desktop has none.", files.size());
    return false;
}

bool NXAppleScriptHandle::executeScriptWithPath(const std::string& path, const std::string& function,
                                                const std::vector<std::string>& arguments) {
    if (path.empty()) return false;
    // The joined text is a temporary that lives until the end of this statement, so c_str() stays
    // valid for the call.
    DNLog("error while executing script. Error %s",
          ("no script host runs " + path + (function.empty() ? "" : " (" + function + ")") + " with " +
           std::to_string(arguments.size()) + " arguments")
              .c_str());
    return false;
}

void NXAppleScriptHandle::setMailRunner(MailRunner runner) {
    std::lock_guard<std::mutex> hold(runnerLock);
    customRunner = std::move(runner);
}
