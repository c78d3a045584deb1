// Serves the page files compiled into the executable under the page scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace pavrin_lib::shell {

// Registers the scheme on the context as secure and CORS-enabled; every answer carries the policy.
void register_page_scheme(WebKitWebContext* context, std::string content_security_policy);

// The policy that lets a page use only its own origin.
inline constexpr const char* kDefaultContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "connect-src 'self'";

}  // namespace pavrin_lib::shell
