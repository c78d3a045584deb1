// The KWin backend of the window-control interface: windows as KWin itself manages them, native
// Wayland and XWayland alike, reached through our script.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/compositor_backend.hpp"
#include "platform/kwin/kwin_link.hpp"
#include "platform/kwin/kwin_window_ids.hpp"
#include "platform/window_control.hpp"

namespace pavrin_lib::platform::kwin {

// One window as the script describes it.
struct KWinRecord {
  std::string uuid;
  std::string caption;
  std::string resource_class;
  std::string resource_name;
  std::string desktop_file;
  std::uint32_t pid = 0;
  bool minimized = false;
  bool minimizable = false;
  bool keep_above = false;
  double opacity = 1.0;
  std::string type;  // "normal", "dialog", "dock", "desktop", "other"
  // The virtual desktop from 0, kAllWorkspaces on every one; none when KWin cannot place it.
  std::optional<std::uint32_t> desktop;
  bool listed = false;
};

// Lives as long as the program uses KWin: the link, and the ids given out in this run.
class KWinBackend final : public CompositorBackend {
 public:
  static std::expected<std::unique_ptr<KWinBackend>, std::string> start();

  Backend kind() const override { return Backend::KWin; }
  std::unique_ptr<WindowControl> open_session() override;
  std::expected<std::vector<WindowInfo>, std::string> list_client_windows() override;
  std::unique_ptr<WindowEventsSubscription> listen(std::function<void()> changed) override;

  // For the sessions: every answer of the script goes through these.
  KWinLink& link() { return *link_; }
  WindowId id_of(const std::string& uuid);
  // The UUID behind an id; a listing first when the id was not given out in this run (a journal
  // written by an earlier one). None when no window has it.
  std::optional<std::string> uuid_of(WindowId window);
  std::expected<std::vector<KWinRecord>, std::string> list_records();
  // KWin's virtual desktops as workspaces: the user's, how many, their names.
  std::expected<Workspaces, std::string> read_workspaces();

 private:
  explicit KWinBackend(std::unique_ptr<KWinLink> link) : link_(std::move(link)) {}
  std::unique_ptr<KWinLink> link_;
  std::mutex ids_mutex_;
  KWinWindowIds ids_;
};

// A session on the backend (kwin_window_control.cpp).
std::unique_ptr<WindowControl> open_kwin_session(KWinBackend& backend);

// A script answer read as a window record; none when it is not one.
std::optional<KWinRecord> parse_record(const nlohmann::json& value);
// The script's desktops answer as workspaces; hints it cannot read count as missing.
Workspaces parse_workspaces(const nlohmann::json& value);

}  // namespace pavrin_lib::platform::kwin
