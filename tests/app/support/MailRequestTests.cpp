// The mail request to support as the argument vector handed to xdg-email, run for real through the
// process runner against stand-in mail programs on PATH that write down what they got; and the
// media library import and script runner, which check their arguments and answer false here.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "app/support/NXAppleScriptHandle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestEnvironment.h"

using Strings = std::vector<std::string>;

namespace {

// The part every expected vector begins with. The subject is the element right after it, so each
// case's tail starts with its own subject.
const Strings kHead{"xdg-email", "--utf8", "--subject"};

// Takes the head by value, so kHead itself stays unchanged from case to case.
Strings joined(Strings head, const Strings& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Vectors are compared element by element, so a text split in two, or run together with its
// neighbour, fails. The order is subject, body, one pair per attachment, and the address last.
TEST(MailRequest, EveryTextStaysOneArgumentOfItsOwn) {
    const struct {
        const char* what;
        // Line breaks and tabs in the subject turn into one space each: "\r\tend" ends up as two
        // spaces and "end".
        std::string subject;
        // An empty path is left out: the last case passes two entries and expects a single
        // --attach pair.
        Strings attachments;
        // An empty body still gets "--body" and an empty argument after it. Unlike the subject,
        // the body keeps its newlines.
        std::string body;
        Strings expected;
    } cases[] = {
        {"plain",
         "Vantrel [1090] (3.1)",
         {},
         "",
         joined(kHead, {"Vantrel [1090] (3.1)", "--body", "", "a@b.org"})},
        {"one --attach per file, in order",
         "S",
         {"/tmp/log one.txt", "/tmp/two.txt"},
         "Hello",
         joined(kHead, {"S", "--body", "Hello", "--attach", "/tmp/log one.txt", "--attach", "/tmp/two.txt",
                        "a@b.org"})},
        {"quotes in the subject",
         "say \"hi\" & 'bye'; rm -rf ~",
         {},
         "",
         joined(kHead, {"say \"hi\" & 'bye'; rm -rf ~", "--body", "", "a@b.org"})},
        {"a newline cannot start a new line of the request",
         "first\nBcc: x@evil.org\r\tend",
         {},
         "",
         joined(kHead, {"first Bcc: x@evil.org  end", "--body", "", "a@b.org"})},
        {"an option-like subject stays the subject",
         "--attach",
         {},
         "--body",
         joined(kHead, {"--attach", "--body", "--body", "a@b.org"})},
        {"a file name with quotes and a newline stays one path",
         "S",
         {"/tmp/it's \"x\"\nname.log", ""},
         "two\nlines",
         joined(kHead, {"S", "--body", "two\nlines", "--attach", "/tmp/it's \"x\"\nname.log", "a@b.org"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NXAppleScriptHandle::mailArgumentVector("a@b.org", c.subject, c.attachments, c.body),
                  c.expected)
            << c.what;
    }
}

TEST(MailRequest, OnlyPlainAddressesAreWrittenTo) {
    for (const char* good : {"support@quillora.com", "first.last+tag@mail.example.org"})
        EXPECT_TRUE(NXAppleScriptHandle::isPlainMailAddress(good)) << good;
    // Beyond malformed addresses, these would change the request: a leading dash reads as an
    // option, and "?attach=" or "&cc=" would add fields if the address ended up in a mailto link.
    for (const char* bad :
         {"", "--help", "-x@y.org", "no-at-sign", "@y.org", "x@", "a@b@c.org", "x@y.org?attach=/etc/passwd",
          "x@y.org&cc=z@w.org", "x y@z.org", "x@y.org\n", "mailto:x@y.org", "x%40y@z.org"})
        EXPECT_FALSE(NXAppleScriptHandle::isPlainMailAddress(bad)) << bad;
}

// Stand-in mail programs in a folder put first on PATH for the test.
class MailProgram : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = vantrel::testing::makeTempFolder("mail-bin");
        record_ = folder_ + "/argv";
        // getenv gives null when PATH is unset, and a std::string must not be built from null.
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The folder goes in front, so its xdg-email is found before an installed one.
        setenv("PATH", (folder_ + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        NXAppleScriptHandle::setMailRunner({});
    }

    // A program that writes its arguments, each ended by a NUL byte, and exits with `status`.
    void installMailProgram(int status) {
        // "$@" hands over each argument whole, without the program's name. NUL cannot occur inside
        // an argument, so it separates them even when they contain quotes or newlines. The
        // redirection empties the record first, so it holds the last run only.
        vantrel::testing::writeFile(folder_ + "/xdg-email",
                                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                                        record_ + "'\nexit " + std::to_string(status) + "\n");
        // Without the execute bits the script could not be started from PATH.
        chmod((folder_ + "/xdg-email").c_str(), 0755);
    }
    Strings recordedArguments() const {
        Strings arguments;
        std::string current;
        // Each NUL closes one argument, so "a\0\0" reads as "a" and an empty one; empty arguments
        // are not lost.
        for (char c : vantrel::testing::readFile(record_)) {
            if (c == '\0') {
                arguments.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        return arguments;
    }
    // Sends the message and runs the main loop until the answer comes.
    std::optional<bool> send(const std::string& address, const std::string& subject,
                             const Strings& attachments) {
        // Stays empty until the callback runs, so a wait that times out returns neither true nor
        // false and fails either comparison in the tests.
        std::optional<bool> answer;
        NXAppleScriptHandle::sendEmailWithMail(address, subject, attachments, "body", [&](bool started) {
            EXPECT_TRUE(platform::RunLoop::isMainThread());
            answer = started;
        });
        // The callback is expected on the main thread, so waiting has to run that thread's loop
        // rather than block it.
        platform::RunLoop::main().runUntil([&] { return answer.has_value(); }, 20);
        return answer;
    }

    std::string folder_;
    std::string record_;
    std::string oldPath_;
};

TEST_F(MailProgram, TheMailProgramGetsExactlyTheVector) {
    installMailProgram(0);
    // If a shell ever read this text, $(echo two) would arrive as "two" and the quotes would
    // disappear.
    const std::string subject = "it's \"quoted\"\nand $(echo two) lines";
    const Strings attachments{folder_ + "/a \"b\"\n'c'.log"};
    vantrel::testing::writeFile(attachments[0], "log");
    EXPECT_EQ(send("support@quillora.com", subject, attachments), true);
    Strings expected =
        NXAppleScriptHandle::mailArgumentVector("support@quillora.com", subject, attachments, "body");
    // The vector starts with the program's name, which "$@" does not include.
    expected.erase(expected.begin());
    EXPECT_EQ(recordedArguments(), expected);
}

TEST_F(MailProgram, FailureIsReportedWhenNothingTakesTheMessage) {
    installMailProgram(3);  // xdg-email's word for "no mail program found"
    EXPECT_EQ(send("support@quillora.com", "S", {}), false);

    setenv("PATH", folder_.c_str(), 1);
    unlink((folder_ + "/xdg-email").c_str());
    EXPECT_EQ(send("support@quillora.com", "S", {}), false);

    // A damaged address setting never reaches a program.
    installMailProgram(0);
    unlink(record_.c_str());
    EXPECT_EQ(send("--help", "S", {}), false);
    EXPECT_NE(access(record_.c_str(), F_OK), 0);
}

TEST(MediaLibrary, ImportChecksItsArgumentsThenAnswersNo) {
    EXPECT_FALSE(NXAppleScriptHandle::copyMediaFile2iTunes({"/v/a.mp4", "/v/b.m4v"}));
    EXPECT_FALSE(NXAppleScriptHandle::copyMediaFile2iTunes_destTitle({"/v/a.mp4"}, {"a.mp4"}));
    try {
        NXAppleScriptHandle::copyMediaFile2iTunes_destTitle({"/v/a.mp4", "/v/b.mp4"}, {"a.mp4"});
        // Reached only if the call returns; without it, a missing exception would let the test
        // pass.
        ADD_FAILURE() << "mismatched arrays were taken";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.name(), "Count did not match exception");
        EXPECT_EQ(e.reason(), "param <files count != titles count>");
    }
    EXPECT_FALSE(NXAppleScriptHandle::executeScriptWithPath("/r/asCopy2iTunes.scpt",
                                                            "add_files_2_itunes_library", {"x"}));
    EXPECT_FALSE(NXAppleScriptHandle::executeScriptWithPath("", "", {}));
}

}  // namespace
