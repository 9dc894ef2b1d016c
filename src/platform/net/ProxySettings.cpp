/*
 * Decides which proxies a URL goes through and turns a proxy script's answer into the same kind of
 * entries. The settings are a snapshot of environment variables, which the choice then consults in
 * a fixed order: script address, exceptions, the variable for the URL's scheme, the general
 * variable, and finally a direct connection. A configured script is not run here; its address is
 * handed back as an entry, and the caller has to fetch and evaluate it. A default-constructed
 * entry stands for a direct connection throughout.
 */
#include "platform/net/ProxySettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/foundation/ASCIICase.h"

namespace platform::net {

namespace {

// A variable set to an empty string counts as unset, so an empty lower-case one falls through to
// the upper-case one. A null upper name means there is no second choice.
std::string environment(const char* lower, const char* upper) {
    if (const char* value = std::getenv(lower); value && *value) return value;
    if (upper) {
        if (const char* value = std::getenv(upper); value && *value) return value;
    }
    return {};
}

std::string trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

// "http://host:port", "socks5h://host:port" or "host:port" as an entry; the default port is
// 1080 as the usual tools of this platform have it.
std::optional<ProxyEntry> entryFromVariable(const std::string& value, const char* defaultType) {
    std::string text = trim(value);
    if (text.empty()) return std::nullopt;
    // Gives a bare "host:3128" a scheme so that the URL parser sees a host and a port.
    if (text.find("://") == std::string::npos) text = "http://" + text;
    auto url = URL::URLWithString(text);
    if (!url || url->host().empty()) return std::nullopt;
    ProxyEntry entry;
    const std::string& scheme = url->scheme();
    // A prefix test, so socks4, socks5 and socks5h all end up as the one SOCKS type.
    if (scheme.rfind("socks", 0) == 0) {
        entry.type = ProxyTypeSOCKS;
    } else if (scheme == "http" || scheme == "https") {
        entry.type = defaultType;
    } else {
        return std::nullopt;
    }
    entry.host = url->host();
    // An IPv6 host loses its URL brackets: "[::1]" becomes "::1".
    if (entry.host.size() > 2 && entry.host.front() == '[' && entry.host.back() == ']')
        entry.host = entry.host.substr(1, entry.host.size() - 2);
    entry.port = url->port().value_or(1080);
    return entry;
}

// Tests the host against a comma-separated list, ignoring ASCII case and blanks around items. An
// item matches the host itself and its subdomains, and "*" matches every host.
bool bypassesProxy(const URL& url, const std::string& noProxy) {
    const std::string host = lowercaseASCII(url.host());
    std::size_t pos = 0;
    while (pos <= noProxy.size()) {
        std::size_t comma = noProxy.find(',', pos);
        if (comma == std::string::npos) comma = noProxy.size();
        std::string item = lowercaseASCII(trim(std::string_view(noProxy).substr(pos, comma - pos)));
        pos = comma + 1;
        if (item.empty()) continue;
        if (item == "*") return true;
        // Exactly one colon means host:port, and the item then applies to that port alone. Several
        // colons mean an IPv6 address, which is left whole.
        if (const auto colon = item.rfind(':'); colon != std::string::npos && item.find(':') == colon) {
            if (item.substr(colon + 1) != std::to_string(url.effectivePort())) continue;
            item = item.substr(0, colon);
        }
        // Dropping the dot makes ".example.com" match example.com too, not just names below it.
        if (item.front() == '.') item.erase(0, 1);
        if (host == item) return true;
        if (host.size() > item.size() && host.compare(host.size() - item.size(), item.size(), item) == 0 &&
            host[host.size() - item.size() - 1] == '.')
            return true;
    }
    return false;
}

}  // namespace

// Reads the environment at the time of the call; later changes show up in a new snapshot only.
SystemProxySettings SystemProxySettings::current() {
    SystemProxySettings settings;
    // HTTP_PROXY is left alone: web servers put a request's "Proxy" header in that variable.
    settings.httpProxy = environment("http_proxy", nullptr);
    settings.httpsProxy = environment("https_proxy", "HTTPS_PROXY");
    settings.allProxy = environment("all_proxy", "ALL_PROXY");
    settings.noProxy = environment("no_proxy", "NO_PROXY");
    settings.autoConfigurationURL = environment("auto_proxy", "AUTO_PROXY");
    return settings;
}

// Answers nullopt for a URL that is invalid, has no host or is not http or https; otherwise the
// list holds exactly one entry. Null settings mean a direct connection.
std::optional<std::vector<ProxyEntry>> proxiesForURL(const URL& url, const SystemProxySettings* settings) {
    if (!url.isValid() || url.host().empty() || (url.scheme() != "http" && url.scheme() != "https"))
        return std::nullopt;
    const std::vector<ProxyEntry> direct{ProxyEntry{}};
    if (!settings) return direct;
    // Comes before the exception list, so no_proxy has no effect once a script address is
    // accepted. An address that gives no URL is passed over and the other variables decide.
    if (const std::string address = trim(settings->autoConfigurationURL); !address.empty()) {
        std::optional<URL> script =
            address.front() == '/' ? URL::fileURLWithPath(address) : URL::URLWithString(address);
        if (script) {
            ProxyEntry entry;
            entry.type = ProxyTypeAutoConfigurationURL;
            entry.autoConfigurationURL = script;
            return std::vector<ProxyEntry>{entry};
        }
    }
    if (!settings->noProxy.empty() && bypassesProxy(url, settings->noProxy)) return direct;
    const bool https = url.scheme() == "https";
    std::optional<ProxyEntry> entry = https ? entryFromVariable(settings->httpsProxy, ProxyTypeHTTPS)
                                            : entryFromVariable(settings->httpProxy, ProxyTypeHTTP);
    // Also reached when the scheme's own variable is set but unusable, for instance with an ftp
    // scheme.
    if (!entry) entry = entryFromVariable(settings->allProxy, https ? ProxyTypeHTTPS : ProxyTypeHTTP);
    if (!entry) return direct;
    return std::vector<ProxyEntry>{*entry};
}

// Reads items such as "PROXY a:8080; DIRECT", keeping their order, which here gives an HTTP entry
// and a direct one. Malformed or unknown items are skipped without failing the rest, so the result
// may be empty.
std::vector<ProxyEntry> parseProxyAutoConfigurationResult(const std::string& answer) {
    std::vector<ProxyEntry> entries;
    std::size_t pos = 0;
    while (pos <= answer.size()) {
        std::size_t semicolon = answer.find(';', pos);
        if (semicolon == std::string::npos) semicolon = answer.size();
        const std::string item = trim(std::string_view(answer).substr(pos, semicolon - pos));
        pos = semicolon + 1;
        if (item.empty()) continue;
        // Without a blank, space is npos and the keyword is the whole item, which is how a lone
        // "DIRECT" is recognised.
        const auto space = item.find_first_of(" \t");
        const std::string keyword = lowercaseASCII(item.substr(0, space));
        if (keyword == "direct") {
            entries.push_back(ProxyEntry{});
            continue;
        }
        if (space == std::string::npos) continue;
        const std::string address = trim(std::string_view(item).substr(space));
        ProxyEntry entry;
        if (keyword == "proxy" || keyword == "http") {
            entry.type = ProxyTypeHTTP;
        } else if (keyword == "https") {
            entry.type = ProxyTypeHTTPS;
        } else if (keyword == "socks" || keyword == "socks4" || keyword == "socks5") {
            entry.type = ProxyTypeSOCKS;
        } else {
            continue;
        }
        // The last colon separates the port, so "[::1]:8080" splits into "[::1]" and 8080.
        const auto colon = address.rfind(':');
        if (colon == std::string::npos || colon == 0) continue;
        std::string host = address.substr(0, colon);
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        int port = 0;
        try {
            std::size_t used = 0;
            port = std::stoi(address.substr(colon + 1), &used);
            // stoi stops at the first non-digit without complaint: for "8080x" it uses 4 of 5
            // characters, so the item is dropped. Text without a number, or one too large for int,
            // throws and is dropped below.
            if (used != address.size() - colon - 1) continue;
        } catch (...) {
            continue;
        }
        if (port <= 0 || port > 65535) continue;
        entry.host = host;
        entry.port = port;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace platform::net
