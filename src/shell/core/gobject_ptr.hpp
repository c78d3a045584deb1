// Owning handles for GLib-allocated objects, so every reference is dropped exactly once.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace pavrin_lib::shell {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept {
    if (object) g_object_unref(object);
  }
};

// Holds one strong reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" return).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference of our own to a borrowed object; floating references are sunk.
template <class T>
GObjectPtr<T> retain(T* object) {
  if (object) g_object_ref_sink(object);
  return GObjectPtr<T>(object);
}

struct GFreeDeleter {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};

// A string allocated by GLib.
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const noexcept {
    if (error) g_error_free(error);
  }
};

using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

inline std::string error_text(const GError* error, std::string_view fallback = "unknown error") {
  return error && error->message ? std::string(error->message) : std::string(fallback);
}

struct GBytesUnref {
  void operator()(GBytes* bytes) const noexcept {
    if (bytes) g_bytes_unref(bytes);
  }
};

using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace pavrin_lib::shell
