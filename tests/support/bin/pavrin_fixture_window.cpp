// pavrin-fixture-window: puts real client windows on $DISPLAY for end-to-end tests.
//
// Usage: pavrin-fixture-window [WINDOW OPTIONS] [--window [WINDOW OPTIONS]]...
//
// Each --window starts the description of a further window; the options before the first --window
// describe the first one. Window options:
//   --title TEXT      _NET_WM_NAME (UTF8_STRING), bytes as given
//   --wm-name TEXT    WM_NAME, bytes as given, of type STRING unless --wm-name-type names another
//   --wm-name-type T  the type atom of WM_NAME (e.g. COMPOUND_TEXT)
//   --type NAME       adds NAME (e.g. _NET_WM_WINDOW_TYPE_DOCK) to _NET_WM_WINDOW_TYPE
//   --pid N           _NET_WM_PID set to N
//   --program "CMD"   starts CMD (split at spaces, looked up on PATH, e.g. "sleep infinity") and uses its pid
//                     as _NET_WM_PID, so the window's program path is that program's; windows naming the same
//                     CMD text share one process. CMD's stdin is a pipe kept open, so "cat" stays alive too.
//   --above           starts with _NET_WM_STATE_ABOVE in _NET_WM_STATE
//   --opacity N       _NET_WM_WINDOW_OPACITY set to the raw 32-bit value N
//   --unmapped        creates the window without mapping it
//   --class I,C       WM_CLASS with instance I and class C
//   --icon S:ARGB,... _NET_WM_ICON with one square S × S picture of the colour ARGB (hexadecimal) per item
//
// Once every window exists (mapped ones viewable, and listed in _NET_CLIENT_LIST when a window manager
// runs) it prints each window's id in upper-case hexadecimal without prefix, one per line in the order
// given, and flushes. It then stays until its standard input reaches end of file (so keep a pipe to it
// open) or it is killed; its windows and started programs go with it. Exit status 2 for bad usage,
// 1 when the windows cannot be created.

#include <cstdio>
#include <optional>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window_id.hpp"
#include "support/child_process.hpp"
#include "support/fixture_display.hpp"

namespace {

struct Request {
  pavrin_test::WindowDescription described;
  std::optional<std::string> program;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "pavrin-fixture-window: " << problem << "\n"
            << "usage: pavrin-fixture-window [--title T] [--wm-name T] [--wm-name-type T] [--type T] [--pid N | --program CMD] [--above]"
               " [--opacity N] [--unmapped] [--class I,C] [--icon S:ARGB,...] [--window ...]...\n";
  std::exit(2);
}

std::uint32_t number(const std::string& text) {
  try {
    std::size_t used = 0;
    const unsigned long value = std::stoul(text, &used, 0);
    if (used != text.size() || value > 0xFFFFFFFFul) usage("not a 32-bit number: " + text);
    return static_cast<std::uint32_t>(value);
  } catch (const std::exception&) {
    usage("not a number: " + text);
  }
}

std::vector<Request> parse(int argc, char** argv) {
  std::vector<Request> requests(1);
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(option + " needs a value");
      return argv[++i];
    };
    Request& current = requests.back();
    if (option == "--window") {
      requests.emplace_back();
    } else if (option == "--title") {
      current.described.net_wm_name = value();
    } else if (option == "--wm-name") {
      current.described.wm_name = value();
    } else if (option == "--wm-name-type") {
      current.described.wm_name_type = value();
    } else if (option == "--type") {
      current.described.window_types.push_back(value());
    } else if (option == "--pid") {
      current.described.pid = number(value());
    } else if (option == "--program") {
      current.program = value();
    } else if (option == "--above") {
      current.described.states.push_back("_NET_WM_STATE_ABOVE");
    } else if (option == "--opacity") {
      current.described.opacity = number(value());
    } else if (option == "--unmapped") {
      current.described.map = false;
    } else if (option == "--class") {
      const std::string names = value();
      const auto comma = names.find(',');
      if (comma == std::string::npos) usage("--class needs INSTANCE,CLASS");
      current.described.wm_class = names.substr(0, comma) + '\0' + names.substr(comma + 1) + '\0';
    } else if (option == "--icon") {
      std::istringstream pictures(value());
      for (std::string picture; std::getline(pictures, picture, ',');) {
        const auto colon = picture.find(':');
        if (colon == std::string::npos) usage("--icon needs SIZE:ARGB items");
        const std::uint32_t side = number(picture.substr(0, colon));
        const std::uint32_t colour = number("0x" + picture.substr(colon + 1));
        if (side == 0 || side > 512) usage("icon sizes go from 1 to 512");
        auto& icon = current.described.icon;
        icon.push_back(side);
        icon.push_back(side);
        icon.insert(icon.end(), std::size_t{side} * side, colour);
      }
    } else {
      usage("unknown option " + option);
    }
  }
  return requests;
}

std::vector<std::string> split_command(const std::string& command) {
  std::istringstream words(command);
  std::vector<std::string> argv;
  for (std::string word; words >> word;) argv.push_back(word);
  if (argv.empty()) usage("--program needs a command");
  return argv;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Request> requests = parse(argc, argv);
  try {
    std::map<std::string, pavrin_test::ChildProcess> programs;
    for (auto& request : requests) {
      if (!request.program) continue;
      auto [it, started] = programs.try_emplace(*request.program);
      if (started) it->second = pavrin_test::ChildProcess(split_command(*request.program), {.stdin_pipe = true});
      request.described.pid = static_cast<std::uint32_t>(it->second.pid());
    }
    pavrin_test::FixtureDisplay display;
    std::vector<xcb_window_t> windows;
    for (const auto& request : requests) windows.push_back(display.create_window(request.described));
    for (xcb_window_t window : windows) std::cout << pavrin_lib::platform::format_window_id(window) << '\n';
    std::cout.flush();
    pavrin_test::wait_for_end_of_input();
  } catch (const std::exception& e) {
    std::cerr << "pavrin-fixture-window: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
