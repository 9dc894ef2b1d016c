// libcurl's process-wide set-up, done once before the first handle of any kind is made.
#pragma once

namespace platform::net::detail {

void ensureCurlInitialized();

}  // namespace platform::net::detail
