// NXAppleScriptHandle: what the program asks of other desktop programs. A message to support is
// composed in the user's mail program through xdg-email, started with an argument vector (subject,
// body, one --attach per file, address) and never through a shell, so no text the user or a file
// name brings can change the request. There is no media library or script host on this desktop:
// the library import and the script runner check their arguments, log that the service is missing
// and answer false. Class-level operations only; the mail request may be made on any thread and
// reports on the main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

class NXAppleScriptHandle {
public:
    // Starts the program argv[0] with the rest as its arguments and calls `done` once, from any
    // thread, with whether it started and ended successfully.
    using MailRunner =
        std::function<void(const std::vector<std::string>& argv, std::function<void(bool succeeded)> done)>;

    NXAppleScriptHandle() = delete;

    // The argument vector of the request, program first. Control characters in the subject become
    // blanks (a subject is one line); empty attachment paths are left out.
    static std::vector<std::string> mailArgumentVector(const std::string& address, const std::string& subject,
                                                       const std::vector<std::string>& attachments,
                                                       const std::string& body);
    // A plain address that the mail program cannot read as an option or as further fields.
    static bool isPlainMailAddress(const std::string& address);

    // Opens a new message in the user's mail program, left open for the user to send. `completion`
    // runs on the main thread: false when the address is not a plain address or no mail program
    // took the message.
    static void sendEmailWithMail(const std::string& address, const std::string& subject,
                                  const std::vector<std::string>& attachments, const std::string& body,
                                  std::function<void(bool started)> completion = {});

    // Adds files to the media library under their file names (extension included).
    static bool copyMediaFile2iTunes(const std::vector<std::string>& files);
    // Throws platform::Exception "Count did not match exception" when the counts differ.
    static bool copyMediaFile2iTunes_destTitle(const std::vector<std::string>& files,
                                               const std::vector<std::string>& titles);
    static bool executeScriptWithPath(const std::string& path, const std::string& function,
                                      const std::vector<std::string>& arguments);

    // Tests replace how the mail program is started; an empty runner restores the real one.
    static void setMailRunner(MailRunner runner);
};
