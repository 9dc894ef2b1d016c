/*
 * Joins the title, the date formatted for the given or current locale, and the extension into one
 * file name.
 */
#include "Utilities/DNRecordingName.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"

std::string DNRecordingFileName(const std::string& title, const platform::Date& date,
                                const std::string& localeIdentifier) {
    // The quotes keep "at" as literal text instead of pattern letters.
    const platform::DateFormatter formatter(
        "yyyy-MM-dd 'at' a KK.mm.ss",
        localeIdentifier.empty() ? platform::Locale::currentLocaleIdentifier() : localeIdentifier);
    return title + " " + formatter.stringFromDate(date) + ".mov";
}
