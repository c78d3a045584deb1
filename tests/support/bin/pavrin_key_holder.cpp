// pavrin-key-holder: another X client that holds a key combination, as a desktop's hotkey daemon does.
//
// Usage: pavrin-key-holder COMBINATION
//
// COMBINATION is zero or more of "shift", "control", "alt", "super" and one letter or digit, joined
// with "+" (e.g. "control+alt+u"). The holder grabs it on the root window with a passive key grab
// (XGrabKey; Alt is Mod1 and Super Mod4, as Xvfb's keymap has them), and once the server has
// confirmed the grab it prints "held" and flushes. When its standard input reaches end of file it
// lets go, waits for the server to confirm that too, prints "released" and exits 0, so a test knows
// the combination is free again without waiting for the server to notice a closed connection.
// Exit status 2 for bad usage, 1 when the display cannot be reached or the grab is refused.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "support/child_process.hpp"

namespace {

struct Combination {
  std::uint16_t modifiers = 0;
  xcb_keysym_t keysym = 0;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "pavrin-key-holder: " << problem << "\nusage: pavrin-key-holder [shift+][control+][alt+][super+]KEY\n";
  std::exit(2);
}

Combination parse(const std::string& text) {
  static const std::map<std::string, std::uint16_t> kModifiers{
      {"shift", XCB_MOD_MASK_SHIFT}, {"control", XCB_MOD_MASK_CONTROL}, {"alt", XCB_MOD_MASK_1}, {"super", XCB_MOD_MASK_4}};
  Combination combination;
  std::istringstream parts(text);
  std::optional<char> key;
  for (std::string part; std::getline(parts, part, '+');) {
    if (key) usage("the key must come last: " + text);
    if (auto modifier = kModifiers.find(part); modifier != kModifiers.end()) {
      combination.modifiers |= modifier->second;
    } else if (part.size() == 1 && ((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= '0' && part[0] <= '9'))) {
      key = part[0];
    } else {
      usage("not a modifier, letter or digit: " + part);
    }
  }
  if (!key) usage("no key in " + text);
  combination.keysym = static_cast<xcb_keysym_t>(*key);  // Latin-1 keysyms are the characters
  return combination;
}

struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

xcb_keycode_t keycode_of(xcb_connection_t* c, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr), &std::free);
  if (!map) return 0;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
  for (int k = 0; k < count; ++k) {
    if (keysyms[k * map->keysyms_per_keycode] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + k);
  }
  return 0;
}

// The server's answer to a checked request: nullptr when it was carried out.
std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> confirm(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  return {xcb_request_check(c, cookie), &std::free};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) usage("one combination is needed");
  const Combination combination = parse(argv[1]);
  std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c)) {
    std::cerr << "pavrin-key-holder: cannot reach the display\n";
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_keycode_t keycode = keycode_of(c, combination.keysym);
  if (keycode == 0) {
    std::cerr << "pavrin-key-holder: the keyboard has no key for " << argv[1] << '\n';
    return 1;
  }
  if (auto error = confirm(c, xcb_grab_key_checked(c, 1, root, combination.modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC))) {
    std::cerr << "pavrin-key-holder: the server refused the grab (error " << int(error->error_code) << ")\n";
    return 1;
  }
  std::cout << "held" << std::endl;
  pavrin_test::wait_for_end_of_input();
  if (auto error = confirm(c, xcb_ungrab_key_checked(c, keycode, root, combination.modifiers))) {
    std::cerr << "pavrin-key-holder: the server refused to let go (error " << int(error->error_code) << ")\n";
    return 1;
  }
  std::cout << "released" << std::endl;
  return 0;
}
