// Where pages come from: the embedded scheme or the development server, and same-origin checks.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/core/app_config.hpp"

namespace pavrin_lib::shell {

inline constexpr std::string_view kPageScheme = "pavrin";
inline constexpr std::string_view kPageHost = "localhost";

struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;  // -1: the scheme's default
  friend bool operator==(const Origin&, const Origin&) = default;
};

// The scheme, host and port of an absolute URI; nothing for opaque or unparsable ones.
std::expected<Origin, std::string> origin_of(std::string_view uri);

// The single origin whose pages may be shown and may call the shell.
Origin page_origin(const AppConfig& config);

// The absolute URL of a window's page.
std::expected<std::string, std::string> page_url(const AppConfig& config, const WindowConfig& window);

bool is_page_origin(const AppConfig& config, std::string_view uri);

}  // namespace pavrin_lib::shell
