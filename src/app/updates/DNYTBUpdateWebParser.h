// DNYTBUpdateWebParser: fetches the maker's update list and reads it. The list is a property list
// whose root is a dictionary; "LastestVersion" names the newest version and "DownloadURLReg" the
// page to get it from. The address is the user-defaults setting of DNUpdateListAddress. The fetch
// is one plain GET that sends nothing about the user, with a short time-out and a small size
// limit, so a slow or hostile server can neither hold a thread long nor fill the memory.
// It blocks the calling thread: use it off the main thread. One object per fetch.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class DNYTBUpdateWebParser {
public:
    static constexpr double kTimeoutSeconds = 10;
    static constexpr std::size_t kMaximumBytes = 64 * 1024;

    explicit DNYTBUpdateWebParser(double timeoutSeconds = kTimeoutSeconds)
        : timeoutSeconds_(timeoutSeconds) {}

    // Fetches and reads the list; false for any network, server or format failure, with the
    // reason in failureReason().
    bool checkServerUpdateInfo();
    // Reads a fetched body; false when it is not a property list with a dictionary at its root.
    bool takeServerUpdateInfo(const platform::Data& body);

    // The texts of the list, or nullopt when nothing was fetched or the key holds no text.
    std::optional<std::string> versionFromServer() const;
    std::optional<std::string> productDownloadURLReg() const;
    const platform::Dictionary& serverUpgradeInfo() const { return serverUpgradeInfo_; }
    void setServerUpgradeInfo(platform::Dictionary info) { serverUpgradeInfo_ = std::move(info); }
    const std::string& failureReason() const { return failureReason_; }

private:
    std::optional<std::string> textForKey(const char* key) const;

    double timeoutSeconds_;
    platform::Dictionary serverUpgradeInfo_;
    std::string failureReason_;
};
