// The token that tells one X server apart from a later one that reuses its display number.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "platform/xcb/x11_connection.hpp"

namespace pavrin_lib::platform::xcb {

// Tokens are this many hexadecimal digits.
inline constexpr std::size_t kServerTokenLength = 32;

// The token on the server's root window, put there first when no process of ours has yet: a fresh
// random one appended, then the first one on the root read back, so that two processes racing to put
// theirs agree on the same token. It lives as long as the server does.
std::expected<std::string, std::string> claim_server_token(const X11Connection& conn);

// The token on the root window, none when no process of ours has put one there (a new server).
std::expected<std::optional<std::string>, std::string> read_server_token(const X11Connection& conn);

}  // namespace pavrin_lib::platform::xcb
