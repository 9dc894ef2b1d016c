#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <unicode/unistr.h>

#include "support/HeldProcessors.h"

namespace fs = std::filesystem;

namespace vantrel::testing {

namespace {
std::string g_root;

// CTest hands a test the processor it reserved for it ("id:3,slots:1") when the run has a
// resource file, as scripts/test gives it. Held to that processor, the test and its children
// (ffmpeg above all, which sizes its thread pools to the processors it may use) no longer each
// spread over the whole machine while a dozen other tests do the same.
void keepToReservedProcessor() {
    noteRunProcessors();
    const char* reserved = std::getenv("CTEST_RESOURCE_GROUP_0_CPUS");
    if (!reserved || std::string_view(reserved).rfind("id:", 0) != 0) return;
    char* end = nullptr;
    const long id = std::strtol(reserved + 3, &end, 10);
    if (end == reserved + 3 || id < 0 || id >= CPU_SETSIZE) return;
    cpu_set_t processors;
    CPU_ZERO(&processors);
    CPU_SET(static_cast<int>(id), &processors);
    sched_setaffinity(0, sizeof processors, &processors);
}

// A run named by VANTREL_TEST_NUMERIC_LOCALE (CTest sets it with LOCPATH, where the build made the
// locale) takes numbers as a German or French desktop does, from the start as the program's main
// does, and every other category from C.UTF-8; the interface speaks the locale's language, so that
// a number written for an engine or a file in the interface's way ("1,500") fails as well. A
// locale that cannot be set, or that writes no comma, ends the run: falling back to "C", it could
// not fail.
void takeCommaNumbers(const char* name) {
    for (const char* category : {"LC_ALL", "LC_CTYPE", "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_TIME",
                                 "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT",
                                 "LC_IDENTIFICATION"})
        unsetenv(category);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_NUMERIC", name, 1);
    const std::string_view locale(name);
    setenv("LANGUAGE", std::string(locale.substr(0, locale.find('_'))).c_str(), 1);
    // The build makes the locales; a run alone may find them gone.
    const char* folder = std::getenv("LOCPATH");
    if (folder && *folder && !fs::exists(fs::path(folder) / name))
        runFixtureScript(sourcePath("tests/fixtures/make-comma-locales.sh"), std::string("'") + folder + "'");
    char written[16] = "";
    const bool taken = std::setlocale(LC_ALL, "") != nullptr;
    if (taken) std::snprintf(written, sizeof written, "%.1f", 2.5);
    if (std::strcmp(written, "2,5") == 0) return;
    std::fprintf(stderr, "The numeric locale %s (LOCPATH=%s) %s: this run would test nothing.\n", name,
                 folder ? folder : "", taken ? (std::string("writes 2.5 as ") + written).c_str() : "cannot be set");
    std::exit(1);
}

// A run named by VANTREL_TEST_DESKTOP_LOCALE (with LOCPATH, as above) takes the whole locale as a
// Turkish desktop gives it (LANG) and as the program's main takes it, numbers aside. There the
// C library and ICU's default locale case "I" and "i" apart from ASCII; a locale that cannot be
// set, or that cases them the ASCII way, ends the run: it could not fail.
void takeDesktopLocale(const char* name) {
    for (const char* category : {"LC_ALL", "LC_CTYPE", "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC",
                                 "LC_TIME", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
                                 "LC_MEASUREMENT", "LC_IDENTIFICATION"})
        unsetenv(category);
    setenv("LANG", name, 1);
    const char* folder = std::getenv("LOCPATH");
    if (folder && *folder && !fs::exists(fs::path(folder) / name))
        runFixtureScript(sourcePath("tests/fixtures/make-comma-locales.sh"), std::string("'") + folder + "'");
    const bool taken = std::setlocale(LC_ALL, "") != nullptr;
    std::setlocale(LC_NUMERIC, "C");
    std::string icuLowered;
    icu::UnicodeString::fromUTF8("I").toLower().toUTF8String(icuLowered);
    if (taken && std::tolower('I') != 'i' && std::toupper('i') != 'I' && icuLowered != "i") return;
    std::fprintf(stderr,
                 "The desktop locale %s (LOCPATH=%s) %s: this run would test nothing.\n", name,
                 folder ? folder : "",
                 taken ? ("lowers \"I\" to \"" + std::string(1, static_cast<char>(std::tolower('I'))) +
                          "\" in the C library and to \"" + icuLowered + "\" in ICU")
                             .c_str()
                       : "cannot be set");
    std::exit(1);
}
}  // namespace

std::string redirectUserFolders(const std::string& parent, const std::string& prefix) {
    std::string root = parent + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(root.data())) throw std::runtime_error("cannot make a private folder in " + parent);
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "run"},
        {"TMPDIR", "tmp"},
    };
    for (const auto& [variable, sub] : folders) {
        fs::path p = fs::path(root) / sub;
        fs::create_directories(p);
        setenv(variable, p.c_str(), 1);
    }
    fs::permissions(fs::path(root) / "run", fs::perms::owner_all, fs::perm_options::replace);
    return root;
}

void isolateEnvironment() {
    keepToReservedProcessor();
    const char* base = std::getenv("TMPDIR");
    g_root = redirectUserFolders(base && *base ? base : "/tmp", "vantrel-test");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The shipped translations follow LANGUAGE before LC_ALL: tests read the English texts, but
    // for the runs in a comma locale.
    unsetenv("LANGUAGE");
    const char* numbers = std::getenv("VANTREL_TEST_NUMERIC_LOCALE");
    const char* desktop = std::getenv("VANTREL_TEST_DESKTOP_LOCALE");
    if (numbers && *numbers)
        takeCommaNumbers(numbers);
    else if (desktop && *desktop)
        takeDesktopLocale(desktop);
    else
        setenv("LC_ALL", "C.UTF-8", 1);
}

void removeEnvironment() {
    if (!g_root.empty() && !std::getenv("VANTREL_KEEP_TEST_ROOT")) {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    }
}

const std::string& testRoot() {
    return g_root;
}

std::string makeTempFolder(const std::string& prefix) {
    std::string pattern = g_root + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test folder");
    return pattern;
}

std::string writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return path;
}

std::string makeUnreadableFile(const std::string& path) {
    const char* const kWriteOnly = "/proc/sys/vm/drop_caches";
    if (::symlink(kWriteOnly, path.c_str()) != 0) return "cannot link " + path + ": " + std::strerror(errno);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) return {};
    const std::string why = fd >= 0 ? std::string(kWriteOnly) + " can be read here"
                                    : std::string(kWriteOnly) + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(path.c_str());
    return why;
}

void runFixtureScript(const std::string& script, const std::string& arguments) {
    const std::string command = "'" + script + "' " + arguments;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture script failed: " + command);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

double localSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    moment.tm_isdst = -1;  // the zone's rules decide
    return static_cast<double>(std::mktime(&moment));
}

}  // namespace vantrel::testing
