// xcb plumbing for fixture windows: properties written and read directly, waits driven by X events.
#include "support/fixture_display.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>

namespace pavrin_test {

namespace {

// Gives tests a plain X client that makes windows, changes their properties and waits for the
// server or a window manager to react. check() turns the X error of a checked request into an
// exception, while property reads return an empty optional when there is nothing to read. Waiting
// rests on wait_until(), which runs a condition again after drain_events() has taken events off
// the connection. drain_events() also fills client_messages_ and changed_at_, so
// take_client_messages() and changed_at() know only what some wait has drained. The event masks
// selected on the root and on windows decide what can wake a wait.
struct FreeDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};
// xcb allocates replies, errors and events with malloc and leaves them to the caller, so they must
// go back through free, not delete.
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// Property changes wake waits on property values; structure changes wake waits on map_state().
// Without the second, wait_until_shown() could sleep through the mapping of a window.
constexpr std::uint32_t kFixtureEventMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// Blocks until the server has dealt with the request, so a change made through it is in force on
// return. The cookie must come from a _checked call: errors of unchecked requests go to the event
// queue instead.
void check(xcb_connection_t* link, xcb_void_cookie_t cookie, const char* what) {
  if (Owned<xcb_generic_error_t> error{xcb_request_check(link, cookie)}) {
    throw std::runtime_error(std::string(what) + " failed with X error " + std::to_string(error->error_code));
  }
}

}  // namespace

FixtureDisplay::FixtureDisplay() {
  int screen = 0;
  link_ = xcb_connect(nullptr, &screen);
  // xcb_connect reports failure through the connection's error state, not a null pointer. Even a
  // failed connection has to be released, and the destructor does not run when the constructor
  // throws.
  if (xcb_connection_has_error(link_) != 0) {
    xcb_disconnect(link_);
    throw std::runtime_error("fixture cannot connect to the X server");
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(link_));
  // The screen number comes from the display name: for ":0.1" it is 1, so the iterator moves one
  // step to the second root.
  for (int i = 0; i < screen; ++i) xcb_screen_next(&screens);
  root_ = screens.data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  check(link_, xcb_change_window_attributes_checked(link_, root_, XCB_CW_EVENT_MASK, &mask), "selecting root events");
}

FixtureDisplay::~FixtureDisplay() { xcb_disconnect(link_); }

// Waits on this connection then no longer wake on root properties such as _NET_CLIENT_LIST; a
// condition on them is next checked when another event comes or the timeout ends.
void FixtureDisplay::stop_watching_root() {
  const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
  check(link_, xcb_change_window_attributes_checked(link_, root_, XCB_CW_EVENT_MASK, &none), "leaving root events");
}

xcb_atom_t FixtureDisplay::atom(std::string_view name) {
  // The 0 asks the server to create the atom if the name is new, so a reply is expected for
  // unknown names too. Nothing is cached: each call costs a round trip.
  Owned<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
      link_, xcb_intern_atom(link_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr)};
  if (!reply) throw std::runtime_error("InternAtom failed for " + std::string(name));
  return reply->atom;
}

xcb_window_t FixtureDisplay::create_window(const WindowDescription& described) {
  const xcb_window_t window = xcb_generate_id(link_);
  // The values must stand in the order of their mask bits, lowest first: back pixel, then event
  // mask.
  const std::uint32_t values[] = {0xFFFFFF, kFixtureEventMask};
  check(link_,
        xcb_create_window_checked(link_, XCB_COPY_FROM_PARENT, window, root_, 10, 10, 160, 100, 0,
                                  XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                  XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values),
        "CreateWindow");
  // Every program made with Xlib or a toolkit names its machine; tools may rely on it (Debian 13's
  // wmctrl crashes on a client without it).
  char host[256] = {};
  // The last byte is kept out of reach, so the zeroed buffer stays terminated even if a long name
  // fills the rest.
  gethostname(host, sizeof host - 1);
  set_bytes_property(window, "WM_CLIENT_MACHINE", XCB_ATOM_STRING, host);
  // The properties are written before the window is mapped, so a window manager finds them
  // complete when it handles the map request.
  if (described.net_wm_name) set_bytes_property(window, "_NET_WM_NAME", atom("UTF8_STRING"), *described.net_wm_name);
  if (described.wm_name) set_bytes_property(window, "WM_NAME", atom(described.wm_name_type), *described.wm_name);
  if (!described.window_types.empty()) {
    std::vector<std::uint32_t> types;
    for (const auto& name : described.window_types) types.push_back(atom(name));
    set_u32_property(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, types);
  }
  if (described.pid) set_u32_property(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, {*described.pid});
  if (!described.states.empty()) {
    std::vector<std::uint32_t> atoms;
    for (const auto& name : described.states) atoms.push_back(atom(name));
    set_u32_property(window, "_NET_WM_STATE", XCB_ATOM_ATOM, atoms);
  }
  if (described.opacity) set_u32_property(window, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL, {*described.opacity});
  if (described.wm_class) set_bytes_property(window, "WM_CLASS", XCB_ATOM_STRING, *described.wm_class);
  if (!described.icon.empty()) set_u32_property(window, "_NET_WM_ICON", XCB_ATOM_CARDINAL, described.icon);
  if (described.map) {
    map_window(window);
    if (!wait_until_shown(window)) {
      const auto clients = read_u32_property(root_, "_NET_CLIENT_LIST");
      Owned<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(link_, xcb_query_tree(link_, window), nullptr)};
      // The message shows how far the window got: 255 stands for a window that gave no attributes,
      // and a parent other than the root means a window manager has put it in a frame.
      throw std::runtime_error("fixture window was not shown in time (map state " +
                               std::to_string(map_state(window).value_or(255)) + ", " +
                               std::to_string(clients ? clients->size() : 0) + " listed clients, parent " +
                               std::to_string(tree ? tree->parent : 0) + ", root " + std::to_string(root_) + ")");
    }
  }
  return window;
}

void FixtureDisplay::destroy_window(xcb_window_t window) {
  check(link_, xcb_destroy_window_checked(link_, window), "DestroyWindow");
}

void FixtureDisplay::map_window(xcb_window_t window) {
  check(link_, xcb_map_window_checked(link_, window), "MapWindow");
}

void FixtureDisplay::unmap_window(xcb_window_t window) {
  check(link_, xcb_unmap_window_checked(link_, window), "UnmapWindow");
}

void FixtureDisplay::set_u32_property(xcb_window_t window, std::string_view property, xcb_atom_t type,
                                      const std::vector<std::uint32_t>& values) {
  check(link_,
        xcb_change_property_checked(link_, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
                                    static_cast<std::uint32_t>(values.size()), values.data()),
        "ChangeProperty");
}

void FixtureDisplay::set_bytes_property(xcb_window_t window, std::string_view property, xcb_atom_t type,
                                        std::string_view bytes) {
  check(link_,
        xcb_change_property_checked(link_, XCB_PROP_MODE_REPLACE, window, atom(property), type, 8,
                                    static_cast<std::uint32_t>(bytes.size()), bytes.data()),
        "ChangeProperty");
}

void FixtureDisplay::delete_property(xcb_window_t window, std::string_view property) {
  check(link_, xcb_delete_property_checked(link_, window, atom(property)), "DeleteProperty");
}

// Three results are possible: no value when the property or window is missing, an empty vector
// when the property is empty or not in 32-bit items, and otherwise its items. The length limit
// counts 4-byte units, so 1 << 20 allows 4 MiB.
std::optional<std::vector<std::uint32_t>> FixtureDisplay::read_u32_property(xcb_window_t window,
                                                                            std::string_view property) {
  Owned<xcb_get_property_reply_t> reply{xcb_get_property_reply(
      link_, xcb_get_property(link_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr)};
  if (!reply || reply->type == XCB_NONE) return std::nullopt;
  if (reply->format != 32) return std::vector<std::uint32_t>{};
  const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<std::uint32_t>(data, data + reply->value_len);
}

std::optional<std::string> FixtureDisplay::read_bytes_property(xcb_window_t window, std::string_view property) {
  Owned<xcb_get_property_reply_t> reply{xcb_get_property_reply(
      link_, xcb_get_property(link_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr)};
  // Unlike read_u32_property(), a property of another format counts as missing here. The length is
  // passed on explicitly, so embedded NULs, as in WM_CLASS, survive.
  if (!reply || reply->type == XCB_NONE || reply->format != 8) return std::nullopt;
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

xcb_window_t FixtureDisplay::selection_owner(std::string_view selection) {
  Owned<xcb_get_selection_owner_reply_t> reply{
      xcb_get_selection_owner_reply(link_, xcb_get_selection_owner(link_, atom(selection)), nullptr)};
  return reply ? reply->owner : XCB_NONE;
}

void FixtureDisplay::follow(xcb_window_t window) {
  // This client's own mask on the window; its owner's and the window manager's stay as they are. A
  // window that has closed meanwhile only leaves an error among the events, which waits pass over.
  xcb_change_window_attributes(link_, window, XCB_CW_EVENT_MASK, &kFixtureEventMask);
  // No reply is awaited here, so without the flush the request could stay in xcb's output buffer
  // while a wait sleeps.
  xcb_flush(link_);
}

std::optional<std::uint8_t> FixtureDisplay::map_state(xcb_window_t window) {
  Owned<xcb_get_window_attributes_reply_t> reply{
      xcb_get_window_attributes_reply(link_, xcb_get_window_attributes(link_, window), nullptr)};
  if (!reply) return std::nullopt;
  return reply->map_state;
}

void FixtureDisplay::set_client_lists(const std::optional<std::vector<xcb_window_t>>& client_list,
                                      const std::optional<std::vector<xcb_window_t>>& stacking_list) {
  // The table holds pointers to spare copying the lists. A list that is present but empty still
  // writes an empty property; only a missing one deletes it.
  const std::pair<const char*, const std::optional<std::vector<xcb_window_t>>*> lists[] = {
      {"_NET_CLIENT_LIST", &client_list}, {"_NET_CLIENT_LIST_STACKING", &stacking_list}};
  for (const auto& [name, list] : lists) {
    if (*list) {
      set_u32_property(root_, name, XCB_ATOM_WINDOW, **list);
    } else {
      delete_property(root_, name);
    }
  }
}

// Goes by the root property alone, which tells that a manager has announced itself, not that it
// handles windows yet; wait_for_window_manager() tests that with a probe.
bool FixtureDisplay::window_manager_running() {
  const auto check_window = read_u32_property(root_, "_NET_SUPPORTING_WM_CHECK");
  return check_window && !check_window->empty();
}

bool FixtureDisplay::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    // Events may already sit in xcb's queue, read while the condition waited for its replies.
    bool had_event = false;
    // Draining has to come before poll(): events xcb has already read no longer make the socket
    // readable, so poll() would sleep on them. If any were found, the condition is checked again
    // first.
    drain_events(had_event);
    if (xcb_connection_has_error(link_) != 0) return false;
    if (had_event) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so 0.6 ms left counts as 0 and ends the wait. The condition gets
    // one last check, for a change that sent no event to this client.
    if (left.count() <= 0) return condition();
    pollfd fd{xcb_get_file_descriptor(link_), POLLIN, 0};
    // The result does not matter: after data, a timeout or a signal, the loop checks the condition
    // and the remaining time anew.
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

bool FixtureDisplay::wait_for_window_manager(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!wait_until([this] { return window_manager_running(); }, timeout)) return false;
  // The check window appears early in a window manager's start, and openbox drops map requests that
  // arrive while it is still starting. A probe window that gets managed proves it is past that point;
  // an unanswered map request is simply sent again.
  WindowDescription probe_description;
  probe_description.net_wm_name = "window manager probe";
  probe_description.map = false;
  const xcb_window_t probe = create_window(probe_description);
  auto listed = [this, probe] {
    const auto clients = read_u32_property(root_, "_NET_CLIENT_LIST");
    return clients && std::ranges::find(*clients, probe) != clients->end();
  };
  bool managed = false;
  while (!managed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    map_window(probe);
    // Each try lasts at most 500 ms and never passes the deadline: with 300 ms left, it gets 300
    // ms.
    managed = wait_until(listed, std::min<std::chrono::milliseconds>(left, 500ms));
    // Mapping a window that is already mapped does nothing in X, so it is unmapped first to make
    // the next map_window() a real request.
    if (!managed) unmap_window(probe);
  }
  destroy_window(probe);
  // Waits for the probe to leave the client list too, so that a test reading the list afterwards
  // does not find it.
  return managed && wait_until([&] { return !listed(); }, timeout);
}

bool FixtureDisplay::wait_until_shown(xcb_window_t window, std::chrono::milliseconds timeout) {
  // Asked once, before the wait: a manager that starts or ends during the wait does not change
  // what is waited for.
  const bool managed = window_manager_running();
  return wait_until(
      [&] {
        // A window without attributes gives an empty optional, which differs from every state and
        // so counts as not shown. Viewable also requires all ancestors to be mapped, including a
        // manager's frame.
        if (map_state(window) != XCB_MAP_STATE_VIEWABLE) return false;
        if (!managed) return true;
        const auto clients = read_u32_property(root_, "_NET_CLIENT_LIST");
        return clients && std::ranges::find(*clients, window) != clients->end();
      },
      timeout);
}

std::optional<std::uint32_t> FixtureDisplay::opacity(xcb_window_t window) {
  auto values = read_u32_property(window, "_NET_WM_WINDOW_OPACITY");
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

bool FixtureDisplay::above(xcb_window_t window) {
  auto states = read_u32_property(window, "_NET_WM_STATE");
  return states && std::ranges::find(*states, atom("_NET_WM_STATE_ABOVE")) != states->end();
}

void FixtureDisplay::drain_events(bool& had_event) {
  // Does not block; it ends once no event is ready. Errors of unchecked requests come out here as
  // well, and set had_event without being recorded.
  while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(link_)}) {
    had_event = true;
    // The top bit only says the event came through SendEvent.
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      // Stored as a copy, because the event is freed at the end of this pass.
      client_messages_.push_back(*reinterpret_cast<const xcb_client_message_event_t*>(event.get()));
    } else if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      // Only the latest time is kept for each window and property. Deleting a property sends this
      // event too, so it also counts as a change.
      changed_at_[{changed->window, changed->atom}] = changed->time;
    }
  }
}

void FixtureDisplay::watch_client_messages() {
  // A new mask replaces this client's old one, so PROPERTY_CHANGE is named again to keep waits on
  // root properties awake.
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  check(link_, xcb_change_window_attributes_checked(link_, root_, XCB_CW_EVENT_MASK, &mask),
        "selecting root events");
}

std::vector<xcb_client_message_event_t> FixtureDisplay::take_client_messages(std::size_t count,
                                                                             std::chrono::milliseconds timeout) {
  // A timeout is not an error here: the caller gets the messages that did arrive, perhaps fewer
  // than count, and must check the size. More than count may come back as well.
  wait_until([&] { return client_messages_.size() >= count; }, timeout);
  return std::exchange(client_messages_, {});
}

xcb_timestamp_t FixtureDisplay::server_time() {
  // Made on first use and kept for later calls. It is never mapped, so no window manager takes it
  // up, and create_window() has already selected its property events.
  if (clock_ == XCB_NONE) clock_ = create_window({.map = false});
  const std::pair key{clock_, atom("PAVRIN_TEST_CLOCK")};
  // The time of an earlier call must go first, or the wait below would succeed at once with a
  // stale value.
  changed_at_.erase(key);
  // Appending zero items leaves the property's content as it is, yet the server still sends a
  // PropertyNotify with its current time.
  xcb_change_property(link_, XCB_PROP_MODE_APPEND, clock_, key.second, XCB_ATOM_CARDINAL, 32, 0, nullptr);
  xcb_flush(link_);
  if (!wait_until([&] { return changed_at_.contains(key); })) throw std::runtime_error("the server did not tell its time");
  return changed_at_.at(key);
}

std::optional<xcb_timestamp_t> FixtureDisplay::changed_at(xcb_window_t window, std::string_view property) {
  // Only looks up what earlier waits recorded and reads no events itself, so a change still in the
  // queue is not seen.
  const auto found = changed_at_.find({window, atom(property)});
  if (found == changed_at_.end()) return std::nullopt;
  return found->second;
}

void FixtureDisplay::sync() {
  // The focus does not matter; the reply does. The server handles one client's requests in order,
  // so an answer to this one means the earlier ones are done.
  Owned<xcb_get_input_focus_reply_t> reply{xcb_get_input_focus_reply(link_, xcb_get_input_focus(link_), nullptr)};
}

}  // namespace pavrin_test
