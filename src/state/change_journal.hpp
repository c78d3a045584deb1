// The journal of changes to other windows, kept on disk so that a later start can undo what a
// killed or crashed run left behind. Commands tell it each change before they make it and each
// undo after it is done; it rewrites one small file atomically each time.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "os/process_identity.hpp"
#include "os/unique_fd.hpp"
#include "platform/display_name.hpp"
#include "platform/window_control.hpp"
#include "platform/window_id.hpp"
#include "platform/window_identity.hpp"
#include "platform/window_info.hpp"

namespace pavrin_lib::state {

using platform::DisplayName;
using platform::WindowClass;
using platform::WindowControl;
using platform::WindowId;
using platform::WindowIdentity;
using platform::WindowInfo;

// While a later change is on its way, the window still shows the value the program set before it:
// `earlier` keeps that one until the server has confirmed the new value.
struct OpacityChange {
  std::optional<std::uint32_t> saved;  // none: the window had no opacity property
  std::uint32_t set = 0;               // the raw property value the program wrote last
  std::optional<std::uint32_t> earlier;
  bool operator==(const OpacityChange&) const = default;
};

struct TopmostChange {
  bool saved = false;
  bool set = false;
  std::optional<bool> earlier;
  bool operator==(const TopmostChange&) const = default;
};

struct JournalWindow {
  WindowIdentity identity;
  std::optional<OpacityChange> opacity;
  std::optional<TopmostChange> topmost;
  bool hidden = false;
  // The workspace a hidden window was hidden from, where it goes back; none when the window was on
  // every workspace, the window manager did not say, or a journal written before this was kept.
  std::optional<std::uint32_t> hidden_from = std::nullopt;

  bool empty() const { return !opacity && !topmost && !hidden; }
  bool operator==(const JournalWindow&) const = default;
};

struct JournalHeader {
  std::string boot_id;
  DisplayName display;
  os::ProcessIdentity writer;
  // The token of the display server the changes were made on (WindowControl::claim_server_token);
  // empty until the first change.
  std::string server;
  bool operator==(const JournalHeader&) const = default;
};

struct JournalContent {
  JournalHeader header;
  std::map<WindowId, JournalWindow> windows;
  bool operator==(const JournalContent&) const = default;
};

// Journals larger than this are not read: ours stay far below it.
inline constexpr std::size_t kJournalSizeLimit = 1 << 20;

std::string journal_text(const JournalContent& content);
// Fails with a short English reason (for the log) when the text is not a whole journal.
std::expected<JournalContent, std::string> parse_journal(std::string_view text);

// "changes-<pid>-<start time>.json": one file per writing process.
std::string journal_file_name(const os::ProcessIdentity& writer);
bool is_journal_file_name(std::string_view name);

// This process, this boot and the display $DISPLAY names.
std::expected<JournalHeader, std::string> current_journal_header();

inline constexpr std::string_view kJournalProblemPrefix = "无法写入窗口变更记录：";

class ChangeJournal {
 public:
  // A change noted before it is made. Unless kept, it is taken back out of the journal when this
  // goes away, so a change that failed is not undone later. Keeping it forgets the value the window
  // showed before, which the server has now replaced.
  class Change {
   public:
    Change() = default;
    Change(Change&& other) noexcept;
    Change& operator=(Change&& other) noexcept;
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    ~Change();

    void keep();
    void keep(WindowId window);

   private:
    friend class ChangeJournal;
    ChangeJournal* journal_ = nullptr;
    std::map<WindowId, std::optional<JournalWindow>> before_;
  };

  // Until opened, changes are followed in memory only and nothing is written.
  void open(std::string base, std::string folder);
  void open(std::string base, std::string folder, JournalHeader header);

  Change will_hide(WindowControl& control, WindowId window, const WindowInfo& info);
  Change will_hide(WindowControl& control, std::span<const WindowInfo> records);  // ids taken from the records
  Change will_set_opacity(WindowControl& control, WindowId window, std::optional<std::uint32_t> saved,
                          std::uint32_t set);
  Change will_set_topmost(WindowControl& control, WindowId window, bool saved, bool set);

  void shown(std::span<const WindowId> windows);
  void shown(WindowId window) { shown(std::span(&window, 1)); }
  void opacity_restored(WindowId window);

  // A clean exit: the file goes, and nothing is written any more.
  void discard();

  // Why changes are not protected against an unexpected stop; none while they are.
  std::optional<std::string> problem() const;
  // The file this process writes; empty until opened.
  std::string path() const;

  // Windows that the journal replay at start put back after an earlier unexpected stop, told to the
  // page once.
  void report_replayed_windows(std::uint32_t count);
  std::uint32_t take_replayed_windows();

 private:
  template <class Edit>
  Change change(WindowControl& control, std::span<const WindowId> windows, Edit edit);
  void revert(std::map<WindowId, std::optional<JournalWindow>>& before);
  void settle(std::span<const WindowId> windows);
  void name_server_locked(WindowControl& control);
  void write_locked();
  WindowIdentity identity_locked(WindowControl& control, WindowId window);

  mutable std::mutex mutex_;
  std::map<WindowId, JournalWindow> windows_;
  bool opened_ = false;
  bool discarded_ = false;
  bool file_written_ = false;
  JournalHeader header_;
  std::string base_;
  std::string folder_;
  os::UniqueFd directory_;
  std::optional<std::string> problem_;
  std::uint32_t replayed_windows_ = 0;
};

}  // namespace pavrin_lib::state
