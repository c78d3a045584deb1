// Termination signals handled on the UI loop through GLib's signal sources.
#include "shell/core/exit_signals.hpp"

#include <glib-unix.h>

#include <csignal>

#include "shell/core/shell_core.hpp"

namespace pavrin_lib::shell {

namespace {

gboolean on_signal(gpointer data) {
  static_cast<ShellCore*>(data)->request_exit(0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

ExitSignals::ExitSignals(ShellCore& core) {
  constexpr std::array signals{SIGINT, SIGTERM, SIGHUP};
  for (std::size_t i = 0; i < signals.size(); ++i) sources_[i] = g_unix_signal_add(signals[i], on_signal, &core);
}

ExitSignals::~ExitSignals() {
  for (guint source : sources_) {
    if (source) g_source_remove(source);
  }
}

}  // namespace pavrin_lib::shell
