// Origins compared as scheme, host and effective port, parsed with GLib's URI parser.
#include "shell/web/page_origin.hpp"
#include "shell/core/text_cat.hpp"

#include <glib.h>

#include <algorithm>

#include "shell/core/gobject_ptr.hpp"

namespace pavrin_lib::shell {

namespace {

// The ASCII conversion ignores the locale, so equal hosts compare equal under every language
// setting.
std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return text;
}

// Other schemes keep -1, the value GLib gives for an absent port and the one page_origin uses for
// the embedded pages.
int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return -1;
}

std::string embedded_base() { return cat(kPageScheme, "://", kPageHost, "/"); }

}  // namespace

std::expected<Origin, std::string> origin_of(std::string_view uri) {
  GError* raw_error = nullptr;
  GUri* parsed = g_uri_parse(std::string(uri).c_str(), G_URI_FLAGS_NONE, &raw_error);
  GErrorPtr error(raw_error);
  if (!parsed) return std::unexpected(error_text(error.get()));
  // Owned before the host check, so the early return releases it too.
  std::unique_ptr<GUri, decltype(&g_uri_unref)> owned(parsed, g_uri_unref);
  const char* host = g_uri_get_host(parsed);
  if (!host || !*host) return std::unexpected(cat(uri, " has no host"));
  Origin origin{lower(g_uri_get_scheme(parsed)), lower(host), g_uri_get_port(parsed)};
  if (origin.port == -1) origin.port = default_port(origin.scheme);
  return origin;
}

// A dev address that yields no origin falls back to the embedded one.
Origin page_origin(const AppConfig& config) {
  if (config.use_dev_server) {
    if (auto origin = origin_of(config.dev_url)) return *origin;
  }
  return Origin{std::string(kPageScheme), std::string(kPageHost), -1};
}

std::expected<std::string, std::string> page_url(const AppConfig& config, const WindowConfig& window) {
  std::string base = config.use_dev_server ? config.dev_url : embedded_base();
  GError* raw_error = nullptr;
  GCharPtr resolved(g_uri_resolve_relative(base.c_str(), window.url.c_str(), G_URI_FLAGS_NONE, &raw_error));
  GErrorPtr error(raw_error);
  if (!resolved) return std::unexpected(cat("invalid page address ", window.url, ": ", error_text(error.get())));
  std::string url(resolved.get());
  // An absolute address replaces the base entirely, so the result must be checked against the page
  // origin.
  if (!is_page_origin(config, url)) return std::unexpected(cat("page ", url, " is outside the page origin"));
  return url;
}

// An address that does not parse or has no host is never the page's; path and query play no part.
bool is_page_origin(const AppConfig& config, std::string_view uri) {
  auto origin = origin_of(uri);
  return origin && *origin == page_origin(config);
}

}  // namespace pavrin_lib::shell
