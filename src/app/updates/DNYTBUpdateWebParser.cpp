/*
 * Fetches a property list over the network and keeps its root dictionary, from which single texts
 * are then read. checkServerUpdateInfo does the download and passes the body to
 * takeServerUpdateInfo, which can also be given a body directly. The readers return nothing until
 * one of these has succeeded or a dictionary has been set.
 */
#include "app/updates/DNYTBUpdateWebParser.h"

#include "Utilities/DNWebAddresses.h"
#include "app/updates/DNUpdateCheckThreads.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/URL.h"
#include "platform/net/URLFetch.h"

bool DNYTBUpdateWebParser::checkServerUpdateInfo() {
    const std::string address = DNUpdateListAddress();
    const auto url = platform::net::URL::URLWithString(address);
    if (!url) {
        failureReason_ = "the update address is not valid: " + address;
        return false;
    }
    platform::net::URLFetchOptions options;
    options.timeoutSeconds = timeoutSeconds_;
    options.maximumBytes = kMaximumBytes;
    // The fetch watches this shared flag while it runs, so ending the program interrupts it before
    // the time-out.
    options.cancelled = &DNUpdateCheckThreads::ending();
    platform::Error error;
    const auto body = platform::net::fetchURLContents(*url, options, &error);
    if (!body) {
        failureReason_ = error.localizedDescription();
        return false;
    }
    return takeServerUpdateInfo(*body);
}

bool DNYTBUpdateWebParser::takeServerUpdateInfo(const platform::Data& body) {
    const auto list = platform::PropertyList::parse(body);
    if (!list || !list->isDictionary()) {
        // The stored dictionary is left as it was; only the reason changes.
        failureReason_ = "the update list is not a property list with a dictionary";
        return false;
    }
    serverUpgradeInfo_ = list->dictionaryValue();
    failureReason_.clear();
    return true;
}

// A missing key and a value of another type, such as a number, both give nullopt.
std::optional<std::string> DNYTBUpdateWebParser::textForKey(const char* key) const {
    const auto found = serverUpgradeInfo_.find(key);
    if (found == serverUpgradeInfo_.end() || !found->second.isString()) return std::nullopt;
    return found->second.string();
}

std::optional<std::string> DNYTBUpdateWebParser::versionFromServer() const {
    return textForKey("LastestVersion");
}

std::optional<std::string> DNYTBUpdateWebParser::productDownloadURLReg() const {
    return textForKey("DownloadURLReg");
}
