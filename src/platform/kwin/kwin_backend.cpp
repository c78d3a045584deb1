// What lives as long as the program uses KWin: the link, the ids of this run, the listing.
#include "platform/kwin/kwin_backend.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/program_path.hpp"
#include "platform/text.hpp"
#include "platform/window_id.hpp"

namespace pavrin_lib::platform::kwin {

// Turns what the script inside KWin answers into the program's window records, workspaces and
// window list. Requests go out through the link, and the JSON that comes back passes through
// parse_record or parse_workspaces, which replace unusable fields with defaults instead of
// failing. Each successful listing also teaches the shared id table its UUIDs, which is how
// uuid_of can resolve an id it did not know. The id table has its own mutex, which is not held
// while a request is under way.
std::expected<std::unique_ptr<KWinBackend>, std::string> KWinBackend::start() {
  auto link = KWinLink::start();
  if (!link) return std::unexpected(link.error());
  return std::unique_ptr<KWinBackend>(new KWinBackend(std::move(*link)));
}

std::unique_ptr<WindowControl> KWinBackend::open_session() { return open_kwin_session(*this); }

WindowId KWinBackend::id_of(const std::string& uuid) {
  std::lock_guard lock(ids_mutex_);
  return ids_.id_of(uuid);
}

// Looks the id up, and on a miss lists the windows so that list_records can teach the table, then
// looks once more. The first lock ends before the listing because list_records takes the same
// mutex, which is not recursive. A failed listing gives none, just as an unknown id does.
std::optional<std::string> KWinBackend::uuid_of(WindowId window) {
  {
    std::lock_guard lock(ids_mutex_);
    if (auto uuid = ids_.uuid_of(window)) return uuid;
  }
  if (!list_records()) return std::nullopt;
  std::lock_guard lock(ids_mutex_);
  return ids_.uuid_of(window);
}

std::expected<std::vector<KWinRecord>, std::string> KWinBackend::list_records() {
  auto answer = link_->ask("list");
  // The script's own reason for a refusal is replaced by one general text; a failure of the link
  // passes through unchanged.
  if (!answer) return std::unexpected(refusal_reason(answer.error()) ? std::string(kKWinRefusedText) : answer.error());
  std::vector<KWinRecord> records;
  std::vector<std::string> uuids;
  // An answer that is not an array counts as no windows, not as an error, and an entry without a
  // usable UUID is skipped.
  if (answer->is_array()) {
    for (const auto& item : *answer) {
      if (auto record = parse_record(item)) {
        // Copied before the record is moved from on the next line.
        uuids.push_back(record->uuid);
        records.push_back(std::move(*record));
      }
    }
  }
  std::lock_guard lock(ids_mutex_);
  ids_.learn(std::move(uuids));
  return records;
}

std::expected<Workspaces, std::string> KWinBackend::read_workspaces() {
  auto answer = link_->ask("desktops");
  if (!answer) return std::unexpected(refusal_reason(answer.error()) ? std::string(kKWinRefusedText) : answer.error());
  return parse_workspaces(*answer);
}

std::expected<std::vector<WindowInfo>, std::string> KWinBackend::list_client_windows() {
  auto records = list_records();
  if (!records) return std::unexpected(records.error());
  auto workspaces = read_workspaces();
  if (!workspaces) return std::unexpected(workspaces.error());
  // Never 0, so a window whose pid is unknown (0 in the record) is not mistaken for one of ours.
  const auto own_pid = static_cast<std::uint32_t>(getpid());
  std::vector<WindowInfo> windows;
  for (const auto& record : *records) {
    // As on X11: a minimised window is not open, and the program's own are left out.
    if (!record.listed || record.minimized || record.pid == own_pid) continue;
    WindowInfo info;
    info.id = format_window_id(id_of(record.uuid));
    info.title = displayed_title(record.caption);
    info.process_id = record.pid;
    info.program_path = read_program_path(record.pid);
    info.is_topmost = record.keep_above;
    note_workspace(info, *workspaces, record.desktop);
    windows.push_back(std::move(info));
  }
  sort_by_title(windows);
  return windows;
}

// `changed` runs on the link's thread and must not send a request itself: the answer would have to
// arrive on the thread it blocks.
std::unique_ptr<WindowEventsSubscription> KWinBackend::listen(std::function<void()> changed) {
  return link_->listen([changed = std::move(changed)](std::string_view) { changed(); });
}

// Only the UUID is required. {"uuid":"a"} alone gives a record with pid 0, opacity 1.0, no desktop
// and every flag false, so list_client_windows leaves it out as not listed.
std::optional<KWinRecord> parse_record(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto text = [&](const char* key) {
    auto found = value.find(key);
    return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  auto flag = [&](const char* key) {
    auto found = value.find(key);
    return found != value.end() && found->is_boolean() && found->get<bool>();
  };
  KWinRecord record;
  record.uuid = text("uuid");
  if (record.uuid.empty()) return std::nullopt;
  record.caption = text("caption");
  record.resource_class = text("resource_class");
  record.resource_name = text("resource_name");
  record.desktop_file = text("desktop_file");
  record.type = text("type");
  if (auto pid = value.find("pid"); pid != value.end() && pid->is_number_integer()) {
    const auto number = pid->get<std::int64_t>();
    if (number > 0 && number <= 0xFFFFFFFF) record.pid = static_cast<std::uint32_t>(number);
  }
  if (auto opacity = value.find("opacity"); opacity != value.end() && opacity->is_number()) {
    record.opacity = opacity->get<double>();
  }
  if (auto desktop = value.find("desktop"); desktop != value.end() && desktop->is_number_integer()) {
    const auto number = desktop->get<std::int64_t>();
    // -1 becomes kAllWorkspaces and 2 stays 2, while -2 leaves the desktop unset. The upper bound
    // keeps a plain number from being read as the marker.
    if (number == -1) record.desktop = kAllWorkspaces;
    else if (number >= 0 && number < kAllWorkspaces) record.desktop = static_cast<std::uint32_t>(number);
  }
  record.minimized = flag("minimized");
  record.minimizable = flag("minimizable");
  record.keep_above = flag("keep_above");
  record.listed = flag("listed");
  return record;
}

Workspaces parse_workspaces(const nlohmann::json& value) {
  Workspaces workspaces;
  // KWin marks minimised windows itself; nothing of X11's iconic states applies.
  workspaces.marks_iconified = true;
  if (!value.is_object()) return workspaces;
  if (auto count = value.find("count"); count != value.end() && count->is_number_integer() && count->get<std::int64_t>() > 0) {
    // A count of 5000 becomes 1024, which also bounds the names taken below.
    workspaces.count = static_cast<std::uint32_t>(std::min<std::int64_t>(count->get<std::int64_t>(), 1024));
  }
  if (auto current = value.find("current"); current != value.end() && current->is_number_integer()) {
    const auto number = current->get<std::int64_t>();
    // Needs the count read above: with 4 desktops, 3 is accepted and 4 is ignored.
    if (number >= 0 && number < workspaces.count) workspaces.current = static_cast<std::uint32_t>(number);
  }
  if (auto names = value.find("names"); names != value.end() && names->is_array()) {
    for (const auto& name : *names) {
      if (workspaces.names.size() == workspaces.count) break;
      // A name that is not a string still takes its place as an empty one, so that later names
      // keep their desktop's index.
      workspaces.names.push_back(name.is_string() ? name.get<std::string>() : std::string());
    }
  }
  return workspaces;
}

}  // namespace pavrin_lib::platform::kwin
