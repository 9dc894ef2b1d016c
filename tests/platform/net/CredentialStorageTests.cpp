#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/net/CredentialStorage.h"
#include "support/TestEnvironment.h"

using namespace platform::net;

TEST(CredentialStorage, KeepsPermanentCredentialsInAPrivateFile) {
    const std::string file = vantrel::testing::makeTempFolder("credentials") + "/store/Credentials.plist";
    ProtectionSpace server{"example.com", 443, "https", "realm", "", false};
    ProtectionSpace proxy{"proxy", 3128, "HTTP", "", "", true};
    {
        CredentialStorage storage;
        storage.setStorageFile(file);
        storage.setDefaultCredential({"alice", "pw1", URLCredential::Persistence::Permanent}, server);
        storage.setDefaultCredential({"bob", "pw2", URLCredential::Persistence::ForSession}, proxy);
        storage.setDefaultCredential({"alice", "pw3", URLCredential::Persistence::Permanent}, server);
        EXPECT_EQ(storage.defaultCredentialForProtectionSpace(proxy)->user, "bob");
    }
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CredentialStorage reopened;
    reopened.setStorageFile(file);
    auto saved = reopened.defaultCredentialForProtectionSpace(server);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->password, "pw3");
    EXPECT_FALSE(reopened.defaultCredentialForProtectionSpace(proxy));  // a session credential is not kept
    ProtectionSpace otherRealm = server;
    otherRealm.realm = "other";
    EXPECT_FALSE(reopened.defaultCredentialForProtectionSpace(otherRealm));

    reopened.removeCredential(*saved, server);
    CredentialStorage third;
    third.setStorageFile(file);
    EXPECT_FALSE(third.defaultCredentialForProtectionSpace(server));
}
