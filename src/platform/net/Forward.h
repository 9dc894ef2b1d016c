// Declarations of platform::net's classes, for headers that only name them by pointer or
// reference; include the class's own header to use it.
#pragma once

namespace platform::net {

class CredentialStorage;
class HTTPAuthentication;
class HTTPCookieStorage;
class HTTPHeaderFields;
class HTTPMessage;
class HTTPReadStream;
class InputStream;
class OutputStream;
class URL;
struct HTTPCookie;
struct HTTPCredentials;
struct ProtectionSpace;
struct ProxyEntry;
struct ProxySetting;
struct SSLSettings;
struct SystemProxySettings;
struct URLCredential;
struct URLFetchOptions;

}  // namespace platform::net
