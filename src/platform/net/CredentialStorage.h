// platform::net::CredentialStorage: the user's saved passwords, one default credential per
// protection space (a server's host, port, protocol and realm, or a proxy's host, port and type).
// Credentials saved as permanent are kept in a file readable by the user alone (mode 0600);
// the others live until the process ends. Safe on any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

struct ProtectionSpace {
    std::string host;
    int port = 0;
    // For a server the address's scheme ("http", "https"); for a proxy its type ("HTTP" ...).
    std::string protocol;
    std::string realm;
    std::string authenticationMethod;  // empty: the default method
    bool isProxy = false;

    friend bool operator==(const ProtectionSpace&, const ProtectionSpace&) = default;
};

struct URLCredential {
    enum class Persistence { None, ForSession, Permanent };
    std::string user;
    std::string password;
    Persistence persistence = Persistence::ForSession;
};

class CredentialStorage {
public:
    static CredentialStorage& sharedCredentialStorage();

    // The file that keeps permanent credentials; read on first use after it is set. Without a
    // file, permanent credentials are kept for the session only.
    void setStorageFile(std::string path);

    std::optional<URLCredential> defaultCredentialForProtectionSpace(const ProtectionSpace& space);
    // Saves the credential as the space's default (replacing the earlier one). A credential with
    // the persistence None is not kept.
    void setDefaultCredential(const URLCredential& credential, const ProtectionSpace& space);
    void removeCredential(const URLCredential& credential, const ProtectionSpace& space);

private:
    struct Entry {
        ProtectionSpace space;
        URLCredential credential;
    };

    void loadLocked();
    void saveLocked();

    std::mutex mutex_;
    std::string storageFile_;     // guarded by mutex_
    bool loaded_ = false;         // guarded by mutex_
    std::vector<Entry> entries_;  // guarded by mutex_
};

}  // namespace platform::net
