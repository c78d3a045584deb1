// A test's own xcb client: creates client windows with chosen properties and waits on X events.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pavrin_test {

using namespace std::chrono_literals;

// What a fixture window carries before it is mapped. Texts are raw bytes, written as they are.
struct WindowDescription {
  std::optional<std::string> net_wm_name = std::nullopt;  // _NET_WM_NAME, type UTF8_STRING
  std::optional<std::string> wm_name = std::nullopt;      // WM_NAME, of type wm_name_type
  std::string wm_name_type = "STRING";
  std::vector<std::string> window_types = {};             // atom names for _NET_WM_WINDOW_TYPE
  std::optional<std::uint32_t> pid = std::nullopt;        // _NET_WM_PID
  std::vector<std::string> states = {};                   // atom names for _NET_WM_STATE
  std::optional<std::uint32_t> opacity = std::nullopt;    // _NET_WM_WINDOW_OPACITY
  std::optional<std::string> wm_class = std::nullopt;     // WM_CLASS bytes, "instance\0class\0"
  std::vector<std::uint32_t> icon = {};                   // _NET_WM_ICON items
  bool map = true;
};

class FixtureDisplay {
 public:
  // Connects to $DISPLAY; throws std::runtime_error when that fails.
  FixtureDisplay();
  FixtureDisplay(const FixtureDisplay&) = delete;
  FixtureDisplay& operator=(const FixtureDisplay&) = delete;
  ~FixtureDisplay();

  xcb_connection_t* link() const noexcept { return link_; }
  xcb_window_t root() const noexcept { return root_; }
  xcb_atom_t atom(std::string_view name);

  // Creates a top-level window, sets its properties and, when described.map is set, maps it and waits until it
  // is viewable (and listed in _NET_CLIENT_LIST when a window manager runs).
  xcb_window_t create_window(const WindowDescription& described);
  void destroy_window(xcb_window_t window);
  void map_window(xcb_window_t window);
  void unmap_window(xcb_window_t window);

  void set_u32_property(xcb_window_t window, std::string_view property, xcb_atom_t type,
                        const std::vector<std::uint32_t>& values);
  void set_bytes_property(xcb_window_t window, std::string_view property, xcb_atom_t type, std::string_view bytes);
  void delete_property(xcb_window_t window, std::string_view property);
  // The 32-bit items of a property, or none when the window does not have it.
  std::optional<std::vector<std::uint32_t>> read_u32_property(xcb_window_t window, std::string_view property);
  // The bytes of a property of format 8, or none when the window does not have it.
  std::optional<std::string> read_bytes_property(xcb_window_t window, std::string_view property);
  std::optional<std::uint8_t> map_state(xcb_window_t window);
  // The owner of a selection (such as _NET_WM_CM_S0), XCB_NONE when nobody owns it.
  xcb_window_t selection_owner(std::string_view selection);
  // Waits then also wake on property and structure changes of another program's window (one that has
  // closed is passed over).
  void follow(xcb_window_t window);
  // The first _NET_WM_WINDOW_OPACITY value, or none when the window has no such property.
  std::optional<std::uint32_t> opacity(xcb_window_t window);
  // Whether _NET_WM_STATE holds _NET_WM_STATE_ABOVE.
  bool above(xcb_window_t window);

  // _NET_CLIENT_LIST / _NET_CLIENT_LIST_STACKING on the root as a window manager would write them;
  // none deletes the property.
  void set_client_lists(const std::optional<std::vector<xcb_window_t>>& client_list,
                        const std::optional<std::vector<xcb_window_t>>& stacking_list);

  bool window_manager_running();
  // Event-driven wait: the condition is checked again after every event that reaches this client
  // (property changes on the root and on fixture windows, structure changes of fixture windows).
  bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);
  // Waits until a window manager has taken the screen and manages windows.
  bool wait_for_window_manager(std::chrono::milliseconds timeout = 20s);
  // Waits until the window is viewable, and listed by the window manager when one runs.
  bool wait_until_shown(xcb_window_t window, std::chrono::milliseconds timeout = 10s);

  // A round trip: everything sent before has been processed.
  void sync();

  // The server's time now, from the notification of an empty change to a window of this client.
  xcb_timestamp_t server_time();
  // The server time of the last change of the property that reached this client (the window created
  // here or followed); none before one has.
  std::optional<xcb_timestamp_t> changed_at(xcb_window_t window, std::string_view property);
  // No more root events for this client, for one that stays connected without reading any.
  void stop_watching_root();

  // Also listens for SubstructureNotify on the root, which is how client messages meant for the window
  // manager reach a bystander; from then on waits record every ClientMessage that arrives.
  void watch_client_messages();
  // Waits until at least count client messages were recorded since the last take, then hands them over.
  std::vector<xcb_client_message_event_t> take_client_messages(std::size_t count,
                                                               std::chrono::milliseconds timeout = 10s);

 private:
  void drain_events(bool& had_event);

  xcb_connection_t* link_ = nullptr;
  xcb_window_t root_ = 0;
  std::vector<xcb_client_message_event_t> client_messages_;
  std::map<std::pair<xcb_window_t, xcb_atom_t>, xcb_timestamp_t> changed_at_;
  xcb_window_t clock_ = XCB_NONE;
};

}  // namespace pavrin_test
