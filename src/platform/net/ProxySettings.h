// platform::net proxy settings: which proxy an address goes through. The system settings are
// the usual variables of this platform: http_proxy, https_proxy, all_proxy and no_proxy (the
// upper-case forms too, except HTTP_PROXY), and auto_proxy for the address of a proxy
// auto-configuration script. Nothing set means a direct connection. Safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Exception.h"
#include "platform/net/URL.h"

namespace platform::net {

inline constexpr const char* ProxyTypeNone = "None";
inline constexpr const char* ProxyTypeHTTP = "HTTP";
inline constexpr const char* ProxyTypeHTTPS = "HTTPS";
inline constexpr const char* ProxyTypeSOCKS = "SOCKS";
inline constexpr const char* ProxyTypeAutoConfigurationURL = "AutoConfigurationURL";

// One way to reach an address: a proxy (type, host, port), a direct connection (ProxyTypeNone)
// or a script that decides (ProxyTypeAutoConfigurationURL with its address).
struct ProxyEntry {
    std::string type = ProxyTypeNone;
    std::string host;
    int port = 0;
    std::optional<URL> autoConfigurationURL;

    friend bool operator==(const ProxyEntry&, const ProxyEntry&) = default;
};

struct SystemProxySettings {
    std::string httpProxy;
    std::string httpsProxy;
    std::string allProxy;
    std::string noProxy;
    std::string autoConfigurationURL;

    // Read from the environment now.
    static SystemProxySettings current();
};

// The ways to reach the address under the settings, best first; nullptr settings mean none.
// Never empty for a usable address: no proxy gives one ProxyTypeNone entry. nullopt only for an
// address that cannot be reached at all (no host, or not http or https).
std::optional<std::vector<ProxyEntry>> proxiesForURL(const URL& url, const SystemProxySettings* settings);

// Runs the script's FindProxyForURL for the address, with the standard helper functions
// (isPlainHostName, dnsDomainIs, shExpMatch, isInNet, dnsResolve, myIpAddress, timeRange ...),
// and reads its answer ("PROXY host:port; SOCKS host:port; DIRECT"). A script that runs longer
// than the time limit, throws, or answers nothing usable gives an error.
std::variant<std::vector<ProxyEntry>, platform::Error> proxiesFromAutoConfigurationScript(
    const std::string& script, const URL& url, double timeLimitSeconds = 5.0);

// Reads an answer of FindProxyForURL; unknown or malformed parts are skipped.
std::vector<ProxyEntry> parseProxyAutoConfigurationResult(const std::string& answer);

}  // namespace platform::net
