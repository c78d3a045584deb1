// Running the tray and menu facility's native work on the UI thread, waiting for the result.
#pragma once

#include <glib-object.h>

#include <exception>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "shell/core/shell_handle.hpp"

namespace pavrin_lib::shell {

inline constexpr const char* kUiLoopGoneText = "The application's event loop has ended";

// `work` returns std::expected<T, std::string>. On the UI thread it runs at once; from another
// thread it is posted to the UI loop and awaited. Before any loop runs the default context is
// free, and whoever can take it may touch the toolkit.
template <class Work>
auto on_ui_thread(const ShellHandle& app, Work work) -> std::invoke_result_t<Work&> {
  using Result = std::invoke_result_t<Work&>;
  GMainContext* context = g_main_context_default();
  if (g_main_context_is_owner(context)) return work();
  if (g_main_context_acquire(context)) {
    struct Release {
      GMainContext* context;
      ~Release() { g_main_context_release(context); }
    } release{context};
    return work();
  }
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  bool posted = app.post([promise, work = std::move(work)]() mutable {
    try {
      promise->set_value(work());
    } catch (const std::exception& e) {
      promise->set_value(std::unexpected(std::string(e.what())));
    } catch (...) {
      promise->set_value(std::unexpected(std::string("unexpected failure on the UI thread")));
    }
  });
  if (!posted) return std::unexpected(std::string(kUiLoopGoneText));
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::unexpected(std::string(kUiLoopGoneText));  // the loop ended before the task ran
  }
}

// For releasing native objects from wherever their last handle goes: runs `work` now when
// this thread may touch the toolkit, else posts it; once no loop runs any more, the objects are
// left to the ending process.
inline void release_on_ui_thread(const ShellHandle& app, std::function<void()> work) {
  GMainContext* context = g_main_context_default();
  if (g_main_context_is_owner(context)) {
    work();
  } else if (g_main_context_acquire(context)) {
    work();
    g_main_context_release(context);
  } else {
    app.post(std::move(work));
  }
}

}  // namespace pavrin_lib::shell
