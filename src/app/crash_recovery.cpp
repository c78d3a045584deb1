// Start-up recovery: read each journal safely, check that its writer is gone and each window is
// still the same one, then undo only what still shows the program's change.
#include "app/crash_recovery.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "app/compiled_config.hpp"
#include "os/private_files.hpp"
#include "platform/server_token.hpp"
#include "platform/window_control.hpp"
#include "platform/workspaces.hpp"

namespace pavrin_lib::app {

namespace {

using platform::JournalContent;
using platform::JournalWindow;
using platform::WindowId;
using platform::X11Connection;

void log_line(const std::string& text) {
  std::fprintf(stderr, "pavrin-app: %s\n", text.c_str());
  std::fflush(stderr);
}

std::vector<std::string> journal_names(int directory) {
  std::vector<std::string> names;
  int listing = dup(directory);
  if (listing < 0) return names;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return names;
  }
  while (const dirent* entry = readdir(entries)) {
    if (platform::is_journal_file_name(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(entries);
  return names;
}

// The whole file, read without following a link and only when it is a plain file of ours of sane size.
std::expected<std::string, std::string> read_journal_file(int directory, const std::string& name) {
  os::UniqueFd file(openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    if (errno == ELOOP) return std::unexpected(std::string("it is a symbolic link"));
    return std::unexpected("it cannot be opened: " + std::string(std::strerror(errno)));
  }
  struct stat info {};
  if (fstat(file.get(), &info) != 0) return std::unexpected("it cannot be inspected: " + std::string(std::strerror(errno)));
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::string("it is not a plain file"));
  if (info.st_uid != geteuid()) return std::unexpected("it belongs to user " + std::to_string(info.st_uid));
  if (static_cast<std::size_t>(info.st_size) > platform::kJournalSizeLimit) {
    return std::unexpected("it is " + std::to_string(info.st_size) + " bytes long, more than a journal can be");
  }
  std::string text;
  char buffer[8192];
  while (true) {
    ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected("it cannot be read: " + std::string(std::strerror(errno)));
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // It may have grown since fstat.
    if (text.size() > platform::kJournalSizeLimit) return std::unexpected(std::string("it is larger than a journal can be"));
  }
  return text;
}

void set_aside(int directory, const std::string& shown, const std::string& name, const std::string& reason) {
  // The new name no longer ends in .json, so no later start reads it again.
  const std::string aside = name + ".set-aside";
  if (renameat(directory, name.c_str(), directory, aside.c_str()) == 0) {
    log_line("set aside the change journal \"" + shown + "/" + name + "\" as \"" + aside + "\": " + reason);
  } else {
    log_line("ignored the change journal \"" + shown + "/" + name + "\": " + reason +
             " (it cannot be set aside: " + std::strerror(errno) + ")");
  }
}

// Puts back one window's changes where the window still shows them; true when anything was put back.
bool undo_window(const X11Connection& conn, const platform::Workspaces& workspaces, WindowId window,
                 const JournalWindow& entry, bool& mapped) {
  // A closed window, or its id now used by another program's window: nothing of ours is there. A
  // window that names neither its process nor its class cannot be told from such a one, so it stays.
  if (!entry.identity.telling() || !platform::window_exists(conn, window)) return false;
  if (platform::read_window_identity(conn, window) != entry.identity) return false;

  bool put_back = false;
  // Each check leaves alone a window the user has changed since: only a value the program may have left
  // there is undone (the last one it set, or the one before while the last was on its way).
  if (const auto& opacity = entry.opacity) {
    auto now = platform::read_window_opacity(conn, window);
    const bool ours = now && *now && (**now == opacity->set || *now == opacity->earlier);
    if (ours && *now != opacity->saved && platform::reset_window_opacity(conn, window, opacity->saved)) {
      put_back = true;
    }
  }
  if (const auto& topmost = entry.topmost) {
    const bool above = platform::window_has_state(conn, window, conn.atoms().net_wm_state_above);
    const bool ours = above == topmost->set || above == topmost->earlier;
    if (ours && above != topmost->saved && platform::set_window_above(conn, window, topmost->saved)) put_back = true;
  }
  if (entry.hidden) {
    auto state = platform::get_window_map_state(conn, window);
    // Iconified, not withdrawn: a window its own program took down stays down. The others go back
    // to the workspace they were hidden from, as the exit pass would have put them.
    if (state && *state != platform::MapState::Viewable &&
        platform::window_has_state(conn, window, conn.atoms().net_wm_state_hidden) &&
        platform::show_where_hidden(conn, workspaces, window, entry.hidden_from)) {
      mapped = true;
      put_back = true;
    }
  }
  return put_back;
}

std::uint32_t undo_journal(const X11Connection& conn, const JournalContent& content) {
  // Mapping an iconified window makes many window managers activate it; the focus goes back after.
  auto active = platform::read_property_u32_list(conn, conn.root(), conn.atoms().net_active_window, platform::kAtomWindow);
  const WindowId had_focus = active && !active->empty() ? active->front() : 0;

  // Without workspace hints every window is shown where it is.
  const auto workspaces = platform::read_workspaces(conn).value_or(platform::Workspaces{});
  std::uint32_t count = 0;
  bool mapped = false;
  for (const auto& [window, entry] : content.windows) {
    if (undo_window(conn, workspaces, window, entry, mapped)) ++count;
  }
  (void)conn.flush();
  if (mapped && had_focus != 0 && platform::window_exists(conn, had_focus)) {
    (void)platform::activate_window(conn, had_focus, platform::server_time(conn));
  }
  return count;
}

}  // namespace

std::string change_journal_folder() {
  return std::string(kIdentifier) + "-journal-" + std::to_string(geteuid());
}

std::uint32_t recover_unexpected_stops(const std::string& base, const std::string& folder,
                                       const platform::JournalHeader& ours) {
  const std::string shown = base + "/" + folder;
  auto directory = os::open_private_directory(base, folder);
  if (!directory) {
    log_line("cannot look for change journals: " + directory.error());
    return 0;
  }
  std::optional<X11Connection> conn;
  std::uint32_t total = 0;
  for (const auto& name : journal_names(directory->get())) {
    auto text = read_journal_file(directory->get(), name);
    if (!text) {
      set_aside(directory->get(), shown, name, text.error());
      continue;
    }
    auto content = platform::parse_journal(*text);
    if (!content) {
      set_aside(directory->get(), shown, name, content.error());
      continue;
    }
    const auto& header = content->header;
    if (header.writer == ours.writer) continue;
    // Another X server's windows: its own next start will see to them.
    if (header.display != ours.display) continue;
    if (header.boot_id != ours.boot_id) {
      // Its X server and windows ended with that boot.
      unlinkat(directory->get(), name.c_str(), 0);
      log_line("removed the change journal \"" + shown + "/" + name + "\": it was written before the machine last started");
      continue;
    }
    if (os::process_running(header.writer)) continue;
    if (!conn) {
      auto opened = platform::open_x11_connection();
      if (!opened) {
        // Kept for a start that can reach the display.
        log_line("cannot undo the change journal \"" + shown + "/" + name + "\": " + opened.error());
        return total;
      }
      conn.emplace(std::move(*opened));
    }
    // The same display number may now belong to another server, whose windows can have the same ids.
    auto token = platform::read_server_token(*conn);
    if (!token) {
      log_line("cannot undo the change journal \"" + shown + "/" + name + "\": " + token.error());
      return total;
    }
    if (header.server.empty() || *token != header.server) {
      set_aside(directory->get(), shown, name,
                "it was written for another X server that had the display " + header.display.display +
                    " (its token is not on this server's root window)");
      continue;
    }
    const auto count = undo_journal(*conn, *content);
    total += count;
    unlinkat(directory->get(), name.c_str(), 0);
    log_line("put back " + std::to_string(count) + " of " + std::to_string(content->windows.size()) +
             " windows changed by process " + std::to_string(header.writer.process_id) +
             ", which stopped without restoring them");
  }
  return total;
}

}  // namespace pavrin_lib::app
