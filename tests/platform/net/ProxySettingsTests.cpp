#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/ScopedEnvironment.h"
#include "platform/net/ProxySettings.h"

using namespace platform::net;
using vantrel::testing::ScopedEnvironment;

namespace {

URL at(const char* text) {
    return *URL::URLWithString(text);
}

std::string describe(const std::vector<ProxyEntry>& entries) {
    std::string text;
    for (const auto& e : entries) {
        text += e.type + (e.host.empty() ? "" : " " + e.host + ":" + std::to_string(e.port)) + ";";
    }
    return text;
}

std::string describe(const std::optional<std::vector<ProxyEntry>>& entries) {
    return entries ? describe(*entries) : "none";
}

void clearProxyVariables(ScopedEnvironment& env) {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY", "auto_proxy", "AUTO_PROXY"})
        env.set(name, nullptr);
}

}  // namespace

TEST(ProxySettings, SystemSettingsComeFromTheProxyVariables) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> variables;
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "http://a.org/", "None;"},
        {{{"http_proxy", "http://127.0.0.1:3128"}}, "http://a.org/", "HTTP 127.0.0.1:3128;"},
        {{{"http_proxy", "http://127.0.0.1:3128"}}, "https://a.org/", "None;"},
        {{{"HTTP_PROXY", "http://127.0.0.1:3128"}}, "http://a.org/", "None;"},
        {{{"https_proxy", "proxy:8443"}}, "https://a.org/", "HTTPS proxy:8443;"},
        {{{"all_proxy", "socks5h://s:1081"}}, "http://a.org/", "SOCKS s:1081;"},
        {{{"http_proxy", "p:1"}, {"no_proxy", ".example.com, localhost:8080"}},
         "http://www.example.com/",
         "None;"},
        {{{"http_proxy", "p:1"}, {"no_proxy", ".example.com, localhost:8080"}},
         "http://localhost:8080/",
         "None;"},
        {{{"http_proxy", "p:1"}, {"no_proxy", ".example.com, localhost:8080"}},
         "http://localhost:9/",
         "HTTP p:1;"},
        {{{"http_proxy", "p"}}, "http://a.org/", "HTTP p:1080;"},
        {{{"auto_proxy", "/etc/proxy.pac"}}, "http://a.org/", "AutoConfigurationURL;"},
        {{{"auto_proxy", "   "}, {"http_proxy", "p:1"}}, "http://a.org/", "HTTP p:1;"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        clearProxyVariables(env);
        for (const auto& [name, value] : c.variables) env.set(name, value);
        const auto settings = SystemProxySettings::current();
        const auto proxies = proxiesForURL(at(c.url), &settings);
        EXPECT_EQ(describe(proxies), c.expected)
            << c.url << " with " << (c.variables.empty() ? "" : c.variables[0].second);
    }
    ScopedEnvironment env;
    clearProxyVariables(env);
    env.set("auto_proxy", "/etc/proxy.pac");
    const auto settings = SystemProxySettings::current();
    EXPECT_EQ(proxiesForURL(at("http://a.org/"), &settings)->front().autoConfigurationURL->absoluteString(),
              "file:///etc/proxy.pac");
    EXPECT_EQ(describe(proxiesForURL(at("http://a.org/"), nullptr)), "None;");
    EXPECT_FALSE(proxiesForURL(at("file:///x"), nullptr));
}

TEST(ProxyScript, ChoosesProxiesWithTheHelperFunctions) {
    const std::string script = R"JS(
        function FindProxyForURL(url, host) {
          if (isPlainHostName(host)) return "DIRECT";
          if (dnsDomainIs(host, ".corp.example")) return "PROXY proxy.corp:3128; DIRECT";
          if (shExpMatch(url, "*://socks.*/*")) return "SOCKS5 127.0.0.1:1080";
          if (isInNet(host, "10.0.0.0", "255.0.0.0")) return "HTTPS secure:443";
          if (localHostOrDomainIs(host, "www.site.org") && dnsDomainLevels(host) == 2) return "PROXY site:1";
          if (weekdayRange("SUN", "SAT") && timeRange(0, 23) && dateRange(1, 31) && !dateRange(1900))
            return "PROXY always:2";
          return "DIRECT";
        })JS";
    const std::pair<const char*, const char*> cases[] = {
        {"http://intranet/x", "None;"},
        {"http://a.corp.example/", "HTTP proxy.corp:3128;None;"},
        {"http://socks.site.org/p", "SOCKS 127.0.0.1:1080;"},
        {"http://10.1.2.3/", "HTTPS secure:443;"},
        {"http://www.site.org/", "HTTP site:1;"},
        {"http://public.org/", "HTTP always:2;"},
    };
    for (const auto& [url, expected] : cases) {
        auto result = proxiesFromAutoConfigurationScript(script, at(url));
        ASSERT_TRUE(std::holds_alternative<std::vector<ProxyEntry>>(result)) << url;
        const std::string got = describe(std::get<std::vector<ProxyEntry>>(result));
        EXPECT_EQ(got, expected) << url;
    }
}

TEST(ProxyScript, BadScriptsGiveAnErrorWithinTheTimeLimit) {
    const char* scripts[] = {
        "function FindProxyForURL(u, h) { throw new Error('boom'); }",
        "var notTheFunction = 1;",
        "function FindProxyForURL(u, h) { return ''; }",
        "function FindProxyForURL(u, h) { return 42; }",
        "this is not javascript",
        "function FindProxyForURL(u, h) { var b = new ArrayBuffer(1e9); return 'DIRECT'; }",
    };
    for (const char* script : scripts) {
        auto result = proxiesFromAutoConfigurationScript(script, at("http://a.org/"));
        EXPECT_TRUE(std::holds_alternative<platform::Error>(result)) << script;
    }
    const auto start = std::chrono::steady_clock::now();
    auto endless = proxiesFromAutoConfigurationScript("function FindProxyForURL(u, h) { for (;;) {} }",
                                                      at("http://a.org/"), 0.3);
    EXPECT_TRUE(std::holds_alternative<platform::Error>(endless));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
}

TEST(ProxyScript, ReadsAnswersAndSkipsWhatItCannotUse) {
    EXPECT_EQ(
        describe(parseProxyAutoConfigurationResult("PROXY a:1; garbage; SOCKS [::1]:9;DIRECT; PROXY nope; "
                                                   "PROXY b:99999; socks4 c:7")),
        "HTTP a:1;SOCKS ::1:9;None;SOCKS c:7;");
}
