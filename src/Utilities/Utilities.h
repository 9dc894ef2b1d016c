// Small shared functions that every part of the program calls: accepted file types, folders and
// unique paths, time texts, version comparison, facts about the application and the machine,
// opening links and folders, shutting the computer down, fitting sizes, dates and an MD5 digest.
// None of them keeps state; all run on any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

// A size in points.
struct DNSize {
    float width = 0;
    float height = 0;
    friend bool operator==(const DNSize&, const DNSize&) = default;
};

// A system status as the shut-down requests report it: 0 when the request was handed on.
using DNOSStatus = std::int32_t;
inline constexpr DNOSStatus DNNoErr = 0;
inline constexpr DNOSStatus DNRequestFailed = -1;

constexpr std::uint32_t DNFourCharCode(const char (&code)[5]) {
    return (std::uint32_t{static_cast<unsigned char>(code[0])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(code[1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(code[2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(code[3])};
}

// Files, paths and types.

// The 61 lower-case video file extensions the program accepts, in the order the open panel shows them.
std::vector<std::string> DNSupportedVideoExtensions();
// Each supported extension mapped to itself.
std::map<std::string, std::string> DNSupportedVideoExtensionDictionary();
// Whether the path's extension, in any case, is a supported video extension.
bool DNIsSupportedVideoFile(const std::string& path);
// The image types the open panels offer.
std::vector<std::string> DNImageFileTypes();
// Whether the extension, in any case, names an image type the program reads.
bool DNIsSupportedImageExtension(const std::string& extension);
// Whether the path is a folder holding a VIDEO_TS folder.
bool DNIsDVDFolder(const std::string& path);

// Creates the folder with every missing folder above it. NO when something already exists at the
// path or the folder cannot be made.
bool DNCreateDirectory(const std::string& path);

// The first path for the name in the folder at which neither a file nor a folder exists: the name
// itself, else "name (1).ext", "name (2).ext" and so on (a name without an extension gets no
// dot). An empty folder means the current folder, as it does for the plain name. Callers pass
// depth 0; a higher depth starts the numbering there.
std::string DNUniqueFilePath(const std::string& folder, const std::string& name, int depth = 0);

// Shows the path in the file manager: a folder is opened, any other item is shown selected.
// Nothing happens when nothing exists at the path.
void DNOpenInFinder(const std::string& path);

// Time texts.

// The text with its ASCII letters in lower case (file extensions, format names); other bytes kept.
std::string DNLowercaseASCII(std::string text);

// Fills each "%@" or "%d" of a (translated) format with the next value, in order; a format with
// fewer places drops the rest of the values, one with more keeps them as they stand.
std::string DNFilledFormat(const std::string& format, const std::vector<std::string>& values);

// The lines one under the other, at most `shown` of them; the rest are counted in a last line,
// `moreFormat` (translated, such as "and %@ more") filled with their number.
std::string DNListedLines(const std::vector<std::string>& lines, std::size_t shown,
                          const std::string& moreFormat);

// "HH:MM:SS" of the absolute value: hours padded to two digits below 10 hours and written in full
// above; minutes and seconds always two digits.
std::string DNTimeStringFromSeconds(int seconds);
// The whole seconds a length (or an end) of media is shown as: the fraction dropped, except that
// a length under one second counts as one, so that a short clip does not read as nothing. 0 for
// no length, a negative or an unknown one; a length past the largest int is that int.
int DNShownSecondsOfLength(double seconds);

// Application and system facts.

// The bundle's name from its Info.plist; empty when the file cannot be read.
std::string DNAppName();
// The bundle's version text from its Info.plist; "0.0.0" when the file cannot be read.
std::string DNAppVersion();
// Compares dotted versions component by component as integers, a missing component counting as 0:
// 1 when the first is newer, -1 when it is older, 0 when they are equal.
int DNCompareVersions(const std::string& version, const std::string& otherVersion);
// The system version as one hexadecimal digit per version part. Every feature that the program
// gates on a version is present here, so this is a fixed value.
int DNSystemVersion();
// Processors the program may run on (its affinity, not every processor online); at least 1.
int DNCPUCoreCount();
// Whether the processor runs 64-bit code.
bool DNCPUSupports64Bit();
// The key of the interface language: "en", "zh-hant", "zh-hans", "ja", "es", "de", "it", "pt-pt",
// "ko" or "fr", from the first preferred language ("AppleLanguages" in the user defaults, else
// the user's locale); "en" for any other language.
std::string DNUILanguageKey();
// "<name> [<system version in hex>] (<version>) log" and "<name> [<system version>] (<version>)".
std::string DNBugReportSubject();
std::string DNContactSubject();

// Folders.

// The user's folder for application data ($XDG_DATA_HOME, by default ~/.local/share).
std::string DNUserApplicationSupportFolder();
// The program's own support folder inside it, where the log lives.
std::string DNAppSupportFolder();

// Links and the computer.

// Opens the address, trimmed and with "http://" in front when it names no scheme, in the user's
// default browser. A blank address, or one that is no valid address, does nothing.
void DNOpenURL(const std::string& address);
// Opens the online user guide.
void DNOpenOnlineGuide();
// Asks the system to power off ("shut"), restart ("rest") or end the session ("rlgo").
DNOSStatus DNSendSystemAppleEvent(std::uint32_t eventID);
DNOSStatus DNSystemShutDown();
DNOSStatus DNSystemRestart();
DNOSStatus DNSystemLogOut();

// Geometry.

// The box shrunk on one side to the source's proportions, cut to whole numbers. A source or box
// without area gives a zero size.
DNSize DNAspectFitSize(DNSize source, DNSize box);

// Dates, in the user's calendar and time zone.

// Today with the year, month and day replaced by those arguments that are not 0, and the time of
// day set from the last three.
platform::Date DNDateWithComponents(int year, int month, int day, int hour, int minute, int second);
// The first date's time interval since the other, in seconds.
double DNSecondsBetweenDates(const platform::Date& date, const platform::Date& otherDate);
// The calendar difference from one date to the other in years, months, days, hours, minutes and
// seconds (negative when `to` lies before `from`); each part is written where a place is given.
void DNDateDifference(const platform::Date& from, const platform::Date& to, int* years, int* months,
                      int* days, int* hours, int* minutes, int* seconds);

// Data.

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string MD5(const platform::Data& data);
