// The change journal: its JSON form, the file name per writer, and the rewrite after each change.
#include "state/change_journal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <tuple>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "os/private_files.hpp"
#include "os/system_reason.hpp"

namespace pavrin_lib::state {

namespace {

using Json = nlohmann::json;

// Keeps a map from windows to the changes made on them and mirrors it as one JSON document in a
// private folder. A will_ call copies the affected entries, edits the map, writes the file and
// returns a Change; keeping that Change settles the entries, and letting it go puts the copies
// back. mutex_ covers the map, header, folder handle and flags, and functions ending in _locked
// expect it held. Nothing reaches the disk before open, and discard ends writing. journal_text and
// parse_journal are two directions of one format and must change together.
constexpr std::string_view kFormat = "pavrin-change-journal";
// Version 1 did not name its X server: such a journal cannot be told from one of an earlier server
// that had the same display number, so it is never applied.
constexpr int kUnnamedServerVersion = 1;
constexpr int kVersion = 2;
constexpr std::string_view kFilePrefix = "changes-";
constexpr std::string_view kFileSuffix = ".json";

template <class T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// An absent key and a null both read as none, while a value of the wrong type throws and is caught
// in parse_journal.
template <class T>
std::optional<T> optional_from(const Json& item, const char* key) {
  if (!item.contains(key) || item.at(key).is_null()) return std::nullopt;
  return item.at(key).get<T>();
}

Json class_json(const std::optional<WindowClass>& window_class) {
  if (!window_class) return nullptr;
  return Json::array({window_class->instance, window_class->class_name});
}

std::optional<WindowClass> class_from(const Json& value) {
  if (value.is_null()) return std::nullopt;
  // Anything but two texts throws, as every other misshapen field does.
  return WindowClass{value.at(0).get<std::string>(), value.at(1).get<std::string>()};
}

#ifdef PAVRIN_TESTING
// Lets a test end the process exactly between a journal write and the change it announces.
void stop_point_after_journal_write() {
  const char* stop = std::getenv("PAVRIN_TEST_STOP_AFTER_JOURNAL_WRITE");
  // SIGSTOP cannot be caught or ignored, so the process halts here, after the write step and
  // before change() returns, with mutex_ still held. An unset or empty variable lets the run go
  // on.
  if (stop != nullptr && *stop != '\0') raise(SIGSTOP);
}
#else
void stop_point_after_journal_write() {}
#endif

}  // namespace

std::string journal_text(const JournalContent& content) {
  Json windows = Json::array();
  for (const auto& [window, entry] : content.windows) {
    Json item = {{"id", platform::format_window_id(window)},
                 {"process_id", entry.identity.process_id},
                 {"process_start_time", entry.identity.process_start_time},
                 {"program_path", entry.identity.program_path},
                 {"class", class_json(entry.identity.window_class)},
                 {"hidden", entry.hidden}};
    if (entry.hidden && entry.hidden_from) item["desktop"] = *entry.hidden_from;
    // The key is left out when no opacity change is on record. That differs from a present key
    // whose saved is null, which means the window had no opacity property before.
    if (entry.opacity) {
      item["opacity"] = {{"saved", optional_json(entry.opacity->saved)},
                         {"set", entry.opacity->set},
                         {"earlier", optional_json(entry.opacity->earlier)}};
    }
    if (entry.topmost) {
      item["topmost"] = {{"saved", entry.topmost->saved},
                         {"set", entry.topmost->set},
                         {"earlier", optional_json(entry.topmost->earlier)}};
    }
    windows.push_back(std::move(item));
  }
  const auto& header = content.header;
  Json journal = {{"format", kFormat},
                  {"version", kVersion},
                  {"boot_id", header.boot_id},
                  {"display", header.display.display},
                  {"screen", header.display.screen},
                  {"server", header.server},
                  {"writer", {{"process_id", header.writer.process_id}, {"start_time", header.writer.start_time}}},
                  {"windows", std::move(windows)}};
  // Program paths are lossy UTF-8 already; replace rather than throw should one slip through.
  return journal.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::expected<JournalContent, std::string> parse_journal(std::string_view text) {
  // With exceptions switched off, broken text comes back as a discarded value, so this call can
  // stay outside the try block.
  Json journal = Json::parse(text, nullptr, false);
  if (journal.is_discarded()) return std::unexpected(std::string("it is not complete JSON (truncated or corrupt)"));
  try {
    if (journal.at("format").get<std::string>() != kFormat) {
      return std::unexpected(std::string("it is not a change journal"));
    }
    // Checked before the remaining fields, so a journal of another version gets a version reason
    // rather than a complaint about a missing key.
    const int version = journal.at("version").get<int>();
    if (version == kUnnamedServerVersion) {
      return std::unexpected(std::string(
          "it was written by an earlier version that did not name its X server, so it may belong to an "
          "earlier server with the same display number"));
    }
    if (version != kVersion) {
      return std::unexpected(std::string("it has a journal version this program does not know"));
    }
    JournalContent content;
    auto& header = content.header;
    header.boot_id = journal.at("boot_id").get<std::string>();
    header.display.display = journal.at("display").get<std::string>();
    header.display.screen = journal.at("screen").get<int>();
    header.server = journal.at("server").get<std::string>();
    header.writer.process_id = journal.at("writer").at("process_id").get<std::uint32_t>();
    header.writer.start_time = journal.at("writer").at("start_time").get<std::uint64_t>();
    for (const auto& item : journal.at("windows")) {
      auto window = platform::parse_window_id(item.at("id").get<std::string>());
      if (!window) return std::unexpected("it names a window id that is not valid: " + item.at("id").dump());
      JournalWindow entry;
      entry.identity.process_id = item.at("process_id").get<std::uint32_t>();
      entry.identity.process_start_time = item.at("process_start_time").get<std::uint64_t>();
      entry.identity.program_path = item.at("program_path").get<std::string>();
      entry.identity.window_class = class_from(item.at("class"));
      entry.hidden = item.at("hidden").get<bool>();
      // Absent from journals written before workspaces were followed: such windows are shown where they are.
      if (entry.hidden && item.contains("desktop")) entry.hidden_from = item.at("desktop").get<std::uint32_t>();
      if (item.contains("opacity")) {
        const auto& opacity = item.at("opacity");
        OpacityChange change;
        change.saved = optional_from<std::uint32_t>(opacity, "saved");
        change.set = opacity.at("set").get<std::uint32_t>();
        change.earlier = optional_from<std::uint32_t>(opacity, "earlier");
        entry.opacity = change;
      }
      if (item.contains("topmost")) {
        const auto& topmost = item.at("topmost");
        entry.topmost = TopmostChange{topmost.at("saved").get<bool>(), topmost.at("set").get<bool>(),
                                      optional_from<bool>(topmost, "earlier")};
      }
      content.windows[*window] = std::move(entry);
    }
    return content;
  } catch (const Json::exception& error) {
    return std::unexpected("it does not have the journal's form: " + std::string(error.what()));
  }
}

// Process 4321 with start time 98765 gives changes-4321-98765.json. The start time keeps a later
// process that got the same id from using the same name.
std::string journal_file_name(const os::ProcessIdentity& writer) {
  return std::string(kFilePrefix) + std::to_string(writer.process_id) + "-" + std::to_string(writer.start_time) +
         std::string(kFileSuffix);
}

bool is_journal_file_name(std::string_view name) {
  return name.size() > kFilePrefix.size() + kFileSuffix.size() && name.starts_with(kFilePrefix) &&
         name.ends_with(kFileSuffix);
}

std::expected<JournalHeader, std::string> current_journal_header() {
  auto display = platform::current_display_name();
  if (!display) return std::unexpected(display.error());
  // The server token stays empty here, because claiming one needs a WindowControl;
  // name_server_locked fills it in when a change is noted.
  return JournalHeader{os::boot_id(), *display, os::own_process_identity(), {}};
}

// --- ChangeJournal::Change ---

ChangeJournal::Change::Change(Change&& other) noexcept
    : journal_(std::exchange(other.journal_, nullptr)), before_(std::move(other.before_)) {
  // A moved-from map has no guaranteed content, so it is emptied explicitly.
  other.before_.clear();
}

ChangeJournal::Change& ChangeJournal::Change::operator=(Change&& other) noexcept {
  if (this != &other) {
    // A change still pending in the target is reverted before it is overwritten, just as its
    // destructor would have done.
    if (journal_ != nullptr && !before_.empty()) journal_->revert(before_);
    journal_ = std::exchange(other.journal_, nullptr);
    before_ = std::move(other.before_);
    other.before_.clear();
  }
  return *this;
}

// Default-made and moved-from objects have no journal, and a fully kept one has an empty before_,
// so just the windows still pending are put back.
ChangeJournal::Change::~Change() {
  if (journal_ != nullptr && !before_.empty()) journal_->revert(before_);
}

void ChangeJournal::Change::keep() {
  std::vector<WindowId> windows;
  for (const auto& [window, entry] : before_) windows.push_back(window);
  before_.clear();
  if (journal_ != nullptr) journal_->settle(windows);
}

// For a batch that succeeded in part: with windows A and B noted, keep(A) settles A, and B is
// still reverted when the object goes. A window that is unknown or already kept returns at once.
void ChangeJournal::Change::keep(WindowId window) {
  if (before_.erase(window) == 0) return;
  if (journal_ != nullptr) journal_->settle(std::span(&window, 1));
}

// --- ChangeJournal ---

void ChangeJournal::open(std::string base, std::string folder) {
  auto header = current_journal_header();
  if (!header) {
    // The lock lives only inside this failure branch: the other open takes mutex_ itself, and one
    // thread must not lock a std::mutex twice.
    std::lock_guard lock(mutex_);
    problem_ = std::string(kJournalProblemPrefix) + header.error();
    return;
  }
  open(std::move(base), std::move(folder), std::move(*header));
}

void ChangeJournal::open(std::string base, std::string folder, JournalHeader header) {
  std::lock_guard lock(mutex_);
  base_ = std::move(base);
  folder_ = std::move(folder);
  header_ = std::move(header);
  // Set before the folder is tried, so that after a failure below, write_locked gets past its
  // first check and tries to open the folder again.
  opened_ = true;
  auto directory = os::open_private_directory(base_, folder_);
  if (!directory) {
    problem_ = std::string(kJournalProblemPrefix) + directory.error();
    return;
  }
  directory_ = std::move(*directory);
  problem_.reset();
  // Changes noted before the journal had a place are written now.
  if (!windows_.empty()) write_locked();
}

WindowIdentity ChangeJournal::identity_locked(WindowControl& control, WindowId window) {
  // Read once per window while it has changes on record; the owner of a window does not change.
  if (auto known = windows_.find(window); known != windows_.end()) return known->second.identity;
  return platform::read_window_identity(control, window);
}

void ChangeJournal::name_server_locked(WindowControl& control) {
  // A token already held is kept. A failed claim leaves the server empty, so the next change tries
  // again, and write_locked writes no entries until a claim succeeds.
  if (!opened_ || discarded_ || !header_.server.empty()) return;
  auto token = control.claim_server_token();
  if (!token) {
    problem_ = std::string(kJournalProblemPrefix) + token.error();
    return;
  }
  header_.server = std::move(*token);
}

template <class Edit>
ChangeJournal::Change ChangeJournal::change(WindowControl& control, std::span<const WindowId> windows, Edit edit) {
  // Declared before the lock so that it is destroyed after it: if edit throws, the lock is
  // released first and the destructor can take mutex_ in revert instead of blocking on it.
  Change change;
  change.journal_ = this;
  if (windows.empty()) return change;
  std::lock_guard lock(mutex_);
  for (auto window : windows) {
    auto found = windows_.find(window);
    // Copied before edit runs. An empty optional records that the window had no entry, which
    // revert answers by erasing it.
    change.before_[window] = found == windows_.end() ? std::nullopt : std::optional(found->second);
  }
  name_server_locked(control);
  edit();
  // Written before the Change is returned, so the caller can act on the window with the note
  // already made. A failed write does not stop the change; it shows in problem().
  write_locked();
  stop_point_after_journal_write();
  return change;
}

ChangeJournal::Change ChangeJournal::will_hide(WindowControl& control, WindowId window, const WindowInfo& info) {
  const WindowId windows[] = {window};
  // The identity is read before the lock.
  auto identity = platform::window_identity_of(control, window, info);
  return change(control, windows, [&] {
    auto& entry = windows_[window];
    // An entry that already carries an opacity or topmost change keeps the identity recorded with
    // it; otherwise the one just read is used, even if the window was already noted as hidden.
    if (!entry.opacity && !entry.topmost) entry.identity = std::move(identity);
    entry.hidden = true;
    entry.hidden_from = info.desktop;
  });
}

ChangeJournal::Change ChangeJournal::will_hide(WindowControl& control, std::span<const WindowInfo> records) {
  std::vector<std::tuple<WindowId, WindowIdentity, std::optional<std::uint32_t>>> parsed;
  std::vector<WindowId> windows;
  for (const auto& info : records) {
    // A record whose id does not parse is never hidden, so it needs no note.
    if (auto window = platform::parse_window_id(info.id)) {
      parsed.emplace_back(*window, platform::window_identity_of(control, *window, info), info.desktop);
      windows.push_back(*window);
    }
  }
  // The batch goes through one change() call, so it costs one file write and yields one Change,
  // from which single windows can be kept. If no id parsed, windows is empty and change() returns
  // without locking or writing.
  return change(control, windows, [&] {
    for (auto& [window, identity, desktop] : parsed) {
      auto& entry = windows_[window];
      if (!entry.opacity && !entry.topmost) entry.identity = std::move(identity);
      entry.hidden = true;
      entry.hidden_from = desktop;
    }
  });
}

ChangeJournal::Change ChangeJournal::will_set_opacity(WindowControl& control, WindowId window,
                                                      std::optional<std::uint32_t> saved, std::uint32_t set) {
  const WindowId windows[] = {window};
  return change(control, windows, [&] {
    // Looked up before windows_[window], which would create an entry with a blank identity that
    // identity_locked would then take for a known one.
    auto identity = identity_locked(control, window);
    auto& entry = windows_[window];
    entry.identity = std::move(identity);
    std::optional<std::uint32_t> earlier;
    // With 100 on record and 200 asked for, set becomes 200 and earlier 100, so both values the
    // window may show are known. Asking for 100 again leaves earlier empty, as does a first
    // change.
    if (entry.opacity && entry.opacity->set != set) earlier = entry.opacity->set;
    entry.opacity = OpacityChange{saved, set, earlier};
  });
}

ChangeJournal::Change ChangeJournal::will_set_topmost(WindowControl& control, WindowId window, bool saved,
                                                      bool set) {
  const WindowId windows[] = {window};
  return change(control, windows, [&] {
    auto identity = identity_locked(control, window);
    auto& entry = windows_[window];
    entry.identity = std::move(identity);
    std::optional<bool> earlier;
    if (entry.topmost && entry.topmost->set != set) earlier = entry.topmost->set;
    entry.topmost = TopmostChange{saved, set, earlier};
  });
}

void ChangeJournal::shown(std::span<const WindowId> windows) {
  std::lock_guard lock(mutex_);
  bool changed = false;
  for (auto window : windows) {
    auto found = windows_.find(window);
    if (found == windows_.end() || !found->second.hidden) continue;
    found->second.hidden = false;
    found->second.hidden_from.reset();
    // The entry stays while an opacity or topmost change is on record. If the last entry goes,
    // write_locked removes the file instead of rewriting it.
    if (found->second.empty()) windows_.erase(found);
    changed = true;
  }
  if (changed) write_locked();
}

void ChangeJournal::opacity_restored(WindowId window) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  if (found == windows_.end() || !found->second.opacity) return;
  found->second.opacity.reset();
  if (found->second.empty()) windows_.erase(found);
  write_locked();
}

void ChangeJournal::revert(std::map<WindowId, std::optional<JournalWindow>>& before) {
  std::lock_guard lock(mutex_);
  for (auto& [window, entry] : before) {
    if (entry) {
      windows_[window] = std::move(*entry);
    } else {
      // There was no entry before the change; leaving an empty one behind would keep the map
      // filled and the file in place.
      windows_.erase(window);
    }
  }
  before.clear();
  write_locked();
}

void ChangeJournal::settle(std::span<const WindowId> windows) {
  std::lock_guard lock(mutex_);
  bool changed = false;
  for (auto window : windows) {
    auto found = windows_.find(window);
    if (found == windows_.end()) continue;
    auto& entry = found->second;
    if (entry.opacity && entry.opacity->earlier) {
      entry.opacity->earlier.reset();
      changed = true;
    }
    if (entry.topmost && entry.topmost->earlier) {
      entry.topmost->earlier.reset();
      changed = true;
    }
  }
  // An entry without an earlier value, such as one that was only hidden, needs no second write
  // when its change is kept.
  if (changed) write_locked();
}

void ChangeJournal::discard() {
  std::lock_guard lock(mutex_);
  if (opened_ && directory_ && file_written_) unlinkat(directory_.get(), journal_file_name(header_.writer).c_str(), 0);
  windows_.clear();
  // Nothing sets this back, and write_locked checks it first, so a Change that ends after this
  // point cannot bring the file back.
  discarded_ = true;
  file_written_ = false;
}

void ChangeJournal::write_locked() {
  if (!opened_ || discarded_) return;
  // Without the server's token the file could be applied to a later server; the problem says why.
  if (header_.server.empty() && !windows_.empty()) return;
  // A folder removed under us (a cleaner, a logout) would take every later write with it.
  if (!directory_ || os::directory_removed(directory_.get())) {
    auto directory = os::open_private_directory(base_, folder_);
    if (!directory) {
      problem_ = std::string(kJournalProblemPrefix) + directory.error();
      return;
    }
    directory_ = std::move(*directory);
  }
  const std::string name = journal_file_name(header_.writer);
  if (windows_.empty()) {
    // Nothing left to undo: no file is the cheapest way to say so.
    if (file_written_ && unlinkat(directory_.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
      problem_ = std::string(kJournalProblemPrefix) + "无法删除文件“" + base_ + "/" + folder_ + "/" + name + "”：" +
                 os::system_reason(errno) + "。";
      return;
    }
    file_written_ = false;
    problem_.reset();
    return;
  }
  auto written = os::replace_file(directory_.get(), base_ + "/" + folder_, name, journal_text({header_, windows_}));
  if (!written) {
    problem_ = std::string(kJournalProblemPrefix) + written.error();
    // file_written_ keeps its value, since a file from an earlier successful write may still be
    // there and has to be removed later.
    return;
  }
  file_written_ = true;
  problem_.reset();
}

std::optional<std::string> ChangeJournal::problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

std::string ChangeJournal::path() const {
  std::lock_guard lock(mutex_);
  if (!opened_) return {};
  return base_ + "/" + folder_ + "/" + journal_file_name(header_.writer);
}

void ChangeJournal::report_replayed_windows(std::uint32_t count) {
  std::lock_guard lock(mutex_);
  replayed_windows_ += count;
}

// Reading and zeroing under one lock hands a count out once: after reports of 2 and 3 this returns
// 5, then 0.
std::uint32_t ChangeJournal::take_replayed_windows() {
  std::lock_guard lock(mutex_);
  return std::exchange(replayed_windows_, 0);
}

}  // namespace pavrin_lib::state
