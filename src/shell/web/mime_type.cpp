// Extension table for the web's own types, with GIO's content-type guess as the fallback.
#include "shell/web/mime_type.hpp"

#include <gio/gio.h>

#include <array>
#include <utility>

#include "shell/core/gobject_ptr.hpp"

namespace pavrin_lib::shell {

namespace {

// The count must equal the number of rows: a spare element would hold an empty extension, which
// matches the end of every path. Row order does not matter, as no extension here is the ending of
// another.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kWebTypes{{
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".wasm", "application/wasm"},
    {".txt", "text/plain; charset=utf-8"},
}};

}  // namespace

// Only the end of the path counts, and case matters: "app.js.map" is served as application/json,
// while "page.HTML" goes on to GIO's guess.
std::string mime_type_for(std::string_view path, std::string_view content) {
  for (const auto& [extension, type] : kWebTypes) {
    if (path.size() >= extension.size() && path.ends_with(extension)) return std::string(type);
  }
  std::string name(path);
  GCharPtr guessed(g_content_type_guess(name.c_str(), reinterpret_cast<const guchar*>(content.data()), content.size(),
                                        nullptr));
  // GIO's content types are platform-specific, hence the conversion. A null from either step ends
  // in the generic binary type.
  GCharPtr mime(guessed ? g_content_type_get_mime_type(guessed.get()) : nullptr);
  return mime ? std::string(mime.get()) : std::string("application/octet-stream");
}

}  // namespace pavrin_lib::shell
