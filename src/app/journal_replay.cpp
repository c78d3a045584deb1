// The journal replay: read each journal safely, check that its writer is gone and each window is
// still the same one, then undo only what still shows the program's change.
#include "app/journal_replay.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/compiled_config.hpp"
#include "os/private_files.hpp"
#include "platform/window_control.hpp"
#include "platform/window_identity.hpp"

namespace pavrin_lib::app {

namespace {

using platform::WindowControl;
using platform::WindowId;
using state::JournalContent;
using state::JournalWindow;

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
    if (state::is_journal_file_name(entry->d_name)) names.emplace_back(entry->d_name);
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
  if (static_cast<std::size_t>(info.st_size) > state::kJournalSizeLimit) {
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
    if (text.size() > state::kJournalSizeLimit) return std::unexpected(std::string("it is larger than a journal can be"));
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
bool undo_window(WindowControl& control, const platform::Workspaces& workspaces, WindowId window,
                 const JournalWindow& entry, bool& mapped) {
  // A closed window, or its id now used by another program's window: nothing of ours is there. A
  // window that names neither its process nor its class cannot be told from such a one, so it stays.
  if (!entry.identity.telling() || !control.window_exists(window)) return false;
  if (platform::read_window_identity(control, window) != entry.identity) return false;

  bool put_back = false;
  // Each check leaves alone a window the user has changed since: only a value the program may have left
  // there is undone (the last one it set, or the one before while the last was on its way).
  if (const auto& opacity = entry.opacity) {
    auto now = control.read_window_opacity(window);
    const bool ours = now && *now && (**now == opacity->set || *now == opacity->earlier);
    if (ours && *now != opacity->saved && control.reset_window_opacity(window, opacity->saved)) {
      put_back = true;
    }
  }
  if (const auto& topmost = entry.topmost) {
    const bool above = control.is_above(window);
    const bool ours = above == topmost->set || above == topmost->earlier;
    if (ours && above != topmost->saved && control.set_window_above(window, topmost->saved)) put_back = true;
  }
  if (entry.hidden) {
    auto state = control.get_window_map_state(window);
    // Iconified, not withdrawn: a window its own program took down stays down. The others go back
    // to the workspace they were hidden from, as the exit pass would have put them.
    if (state && *state != platform::MapState::Viewable &&
        control.is_marked_hidden(window) && control.show_where_hidden(workspaces, window, entry.hidden_from)) {
      mapped = true;
      put_back = true;
    }
  }
  return put_back;
}

std::uint32_t undo_journal(WindowControl& control, const JournalContent& content) {
  // Mapping an iconified window makes many window managers activate it; the focus goes back after.
  const WindowId had_focus = control.active_window();

  // Without workspace hints every window is shown where it is.
  const auto workspaces = control.read_workspaces().value_or(platform::Workspaces{});
  std::uint32_t count = 0;
  bool mapped = false;
  for (const auto& [window, entry] : content.windows) {
    if (undo_window(control, workspaces, window, entry, mapped)) ++count;
  }
  (void)control.flush();
  if (mapped && had_focus != 0 && control.window_exists(had_focus)) {
    (void)control.activate_window(had_focus, control.server_time());
  }
  return count;
}

}  // namespace

std::string journal_folder() {
  return std::string(kIdentifier) + "-journal-" + std::to_string(geteuid());
}

std::uint32_t replay_journals(const std::string& base, const std::string& folder, const state::JournalHeader& ours) {
  const std::string shown = base + "/" + folder;
  auto directory = os::open_private_directory(base, folder);
  if (!directory) {
    log_line("cannot look for change journals: " + directory.error());
    return 0;
  }
  std::unique_ptr<WindowControl> control;
  std::uint32_t total = 0;
  for (const auto& name : journal_names(directory->get())) {
    auto text = read_journal_file(directory->get(), name);
    if (!text) {
      set_aside(directory->get(), shown, name, text.error());
      continue;
    }
    auto content = state::parse_journal(*text);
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
    if (!control) {
      auto opened = platform::open_window_control();
      if (!opened) {
        // Kept for a start that can reach the display.
        log_line("cannot undo the change journal \"" + shown + "/" + name + "\": " + opened.error());
        return total;
      }
      control = std::move(*opened);
    }
    // The same display number may now belong to another server, whose windows can have the same ids.
    auto token = control->read_server_token();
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
    const auto count = undo_journal(*control, *content);
    total += count;
    unlinkat(directory->get(), name.c_str(), 0);
    log_line("put back " + std::to_string(count) + " of " + std::to_string(content->windows.size()) +
             " windows changed by process " + std::to_string(header.writer.process_id) +
             ", which stopped without restoring them");
  }
  return total;
}

}  // namespace pavrin_lib::app
