// pavrin-fake-keys: presses and releases a key combination through KWin's fake-input interface.
//
// Usage: pavrin-fake-keys EVDEV_KEY...
//
// Each EVDEV_KEY is a Linux input key code (linux/input-event-codes.h: 29 is the left Control, 56 the
// left Alt, 38 L). The keys go down in the order given and come up in the reverse order, as fingers
// on a keyboard would, then the program waits until the compositor has handled every request (a
// round trip) and exits 0. KWin offers org_kde_kwin_fake_input only to a client whose desktop entry
// names its executable in Exec and lists the interface in X-KDE-Wayland-Interfaces. Exit status 2 for
// bad usage, 1 when there is no compositor or it does not offer the interface.
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

constexpr std::uint32_t kWantedVersion = 4;  // keyboard_key came with version 4
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "pavrin-fake-keys: " << problem << "\nusage: pavrin-fake-keys EVDEV_KEY...\n";
  std::exit(2);
}

struct Found {
  org_kde_kwin_fake_input* fake_input = nullptr;
  std::uint32_t version = 0;
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto* found = static_cast<Found*>(data);
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || found->fake_input) return;
  found->version = std::min(version, kWantedVersion);
  found->fake_input = static_cast<org_kde_kwin_fake_input*>(
      wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, found->version));
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{on_global, on_global_remove};

struct DisplayClose {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) usage("no keys given");
  std::vector<std::uint32_t> keys;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const unsigned long key = std::strtoul(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || key > 0xffff) usage(std::string("not a key code: ") + argv[i]);
    keys.push_back(static_cast<std::uint32_t>(key));
  }
  std::unique_ptr<wl_display, DisplayClose> display(wl_display_connect(nullptr));
  if (!display) {
    std::cerr << "pavrin-fake-keys: no Wayland compositor to connect to\n";
    return 1;
  }
  Found found;
  wl_registry* registry = wl_display_get_registry(display.get());
  wl_registry_add_listener(registry, &kRegistryListener, &found);
  wl_display_roundtrip(display.get());
  if (!found.fake_input || found.version < kWantedVersion) {
    std::cerr << "pavrin-fake-keys: the compositor offers no org_kde_kwin_fake_input (version 4) to this program\n";
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(found.fake_input, "pavrin-fake-keys", "tests press keys as a keyboard would");
  for (std::uint32_t key : keys) org_kde_kwin_fake_input_keyboard_key(found.fake_input, key, kPressed);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    org_kde_kwin_fake_input_keyboard_key(found.fake_input, *key, kReleased);
  }
  // The requests are handled in order, so once this answer comes every key has gone down and up.
  if (wl_display_roundtrip(display.get()) < 0) {
    std::cerr << "pavrin-fake-keys: the compositor closed the connection\n";
    return 1;
  }
  org_kde_kwin_fake_input_destroy(found.fake_input);
  wl_registry_destroy(registry);
  return 0;
}
