// The access list's verdicts and the page origin rules that decide who may call the shell.
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "shell/bridge/access_list.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/desktop_watch/desktop_watch_plugin.hpp"
#include "shell/global_shortcut/global_shortcut_plugin.hpp"
#include "shell/web/page_origin.hpp"

namespace pavrin_lib::shell {
namespace {

// Tests two decisions about pages: which operations a window may call, and which addresses count
// as the program's own page. The first half asks page_access about the list built here once, the
// built-in groups followed by those of two plugins, and also checks that list for repeated names
// and unanswered grants. The second half builds an embedded or a development configuration and
// puts addresses to page_url, is_page_origin and origin_of.
const std::vector<OperationGroup>& registered_groups() {
  // The plugins are kept for the whole run, as is the list made from them, so nothing the list may
  // refer to in them goes away.
  static const auto shortcuts = global_shortcut_plugin();
  static const auto watch = desktop_watch_plugin();
  static const auto groups = [] {
    auto builtins = builtin_groups();
    std::vector<OperationGroup> all(builtins.begin(), builtins.end());
    for (const auto* plugin : {shortcuts.get(), watch.get()}) all.push_back({plugin->name(), plugin->operations()});
    return all;
  }();
  return groups;
}

// The verdict from the tables the program registers: the built-in groups' and the facilities'.
Access page_access(std::string_view window_label, std::string_view group, std::string_view operation) {
  // The qualified name reaches the four-argument function in shell rather than this helper.
  return shell::page_access(registered_groups(), window_label, group, operation).access;
}

TEST(ShellAccessList, GrantsRefusesAndDeniesByDefault) {
  struct Case {
    std::string_view group, operation;
    Access expected;
  };
  // A known group answers Refused for an operation without a grant, even for a made-up name;
  // UnknownGroup is the answer when the group's own name matches nothing.
  const Case cases[] = {
      {"app", "name", Access::Granted},
      {"app", "exit", Access::Refused},
      {"app", "restart", Access::Refused},
      {"event", "emit_to", Access::Granted},
      {"window", "is_visible", Access::Granted},
      {"window", "toggle_maximize", Access::Granted},
      {"window", "hide", Access::Refused},
      {"window", "set_always_on_top", Access::Refused},
      {"window", "no_such_operation", Access::Refused},
      {"tray", "is_shown_by_host", Access::Granted},
      {"global_shortcut", "register", Access::Granted},
      {"global_shortcut", "is_registered", Access::Refused},
      {"global_shortcut", "register_all", Access::Refused},
      {"global_shortcut", "hold_keyboard", Access::Granted},
      {"global_shortcut", "release_keyboard", Access::Granted},
      {"nosuchgroup", "name", Access::UnknownGroup},
      // Names are compared exactly.
      {"window", "isVisible", Access::Refused},
      {"Window", "is_visible", Access::UnknownGroup},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page_access("main", c.group, c.operation), c.expected) << c.group << "." << c.operation;
  }
}

// A second row of a name would never be read: the first one decides.
TEST(ShellAccessList, EveryGroupAndOperationIsNamedOnce) {
  std::set<std::string_view> groups;
  std::size_t granted = 0;
  for (const OperationGroup& group : registered_groups()) {
    // insert gives false in second when the name is already in the set.
    EXPECT_TRUE(groups.insert(group.name).second) << group.name;
    // Starts empty for each group, so different groups may use the same operation name.
    std::set<std::string_view> operations;
    for (const Operation& operation : group.operations) {
      EXPECT_TRUE(operations.insert(operation.name).second) << group.name << "." << operation.name;
      // Every grant is answered: served here, or refused as another platform's. Statistics are
      // served in testing builds only.
      bool testing_only = group.name == "desktop_watch" && operation.name == "statistics";
      // Reads as "granted implies a handler": an operation without a grant passes with or without
      // one.
      EXPECT_TRUE(!operation.granted || operation.handler || testing_only) << group.name << "." << operation.name;
      granted += operation.granted ? 1 : 0;
    }
  }
  // The total is fixed so that adding or withdrawing a grant anywhere has to be confirmed here.
  EXPECT_EQ(granted, 99u);
}

TEST(ShellAccessList, AppliesToTheMainWindowOnly) {
  // The same operation is granted to "main" above, so the window label alone turns the verdict.
  EXPECT_EQ(page_access("other", "app", "name"), Access::Refused);
  // An unknown group is reported as such even to a window that would be refused anyway.
  EXPECT_EQ(page_access("other", "nosuchgroup", "x"), Access::UnknownGroup);
}

// The server address is filled in for both modes, which lets the embedded test show that the
// address alone does not make the server's pages acceptable.
AppConfig config(bool dev) {
  AppConfig c;
  c.dev_url = "http://127.0.0.1:1420/";
  c.use_dev_server = dev;
  return c;
}

TEST(ShellPageOrigin, EmbeddedPagesLiveOnTheSchemeOnly) {
  const AppConfig embedded = config(false);
  WindowConfig main;
  main.url = "index.html";
  EXPECT_EQ(*page_url(embedded, main), "pavrin://localhost/index.html");
  // Path, query and fragment play no part in the origin, and the next line shows that scheme and
  // host are compared without regard to case.
  EXPECT_TRUE(is_page_origin(embedded, "pavrin://localhost/index.html?x#y"));
  EXPECT_TRUE(is_page_origin(embedded, "PAVRIN://LOCALHOST/assets/a.js"));
  // Each row differs in scheme or host, or has no usable origin at all; a text that cannot be read
  // as an address must give false as well.
  for (const char* other : {"pavrin://evil/index.html", "http://localhost/", "http://127.0.0.1:1420/",
                            "data:text/html,hi", "about:blank", "file:///index.html", "not a uri"}) {
    EXPECT_FALSE(is_page_origin(embedded, other)) << other;
  }
}

TEST(ShellPageOrigin, TheDevelopmentServerIsUsedOnlyWhenChosen) {
  const AppConfig dev = config(true);
  WindowConfig main;
  main.url = "index.html";
  EXPECT_EQ(*page_url(dev, main), "http://127.0.0.1:1420/index.html");
  EXPECT_TRUE(is_page_origin(dev, "http://127.0.0.1:1420/src/main.ts"));
  // One changed piece at a time: first the port, then the scheme. The last check shows that the
  // embedded scheme is not accepted alongside the development server.
  EXPECT_FALSE(is_page_origin(dev, "http://127.0.0.1:1421/"));
  EXPECT_FALSE(is_page_origin(dev, "https://127.0.0.1:1420/"));
  EXPECT_FALSE(is_page_origin(dev, "pavrin://localhost/index.html"));
}

TEST(ShellPageOrigin, AWindowPageOutsideTheOriginIsRefused) {
  WindowConfig escaping;
  escaping.url = "http://example.com/";
  EXPECT_FALSE(page_url(config(false), escaping));
  // This text has no scheme, yet its leading "//" names a host, so resolving it against the base
  // would keep the scheme and leave the page's own host.
  escaping.url = "//evil/index.html";
  EXPECT_FALSE(page_url(config(false), escaping));
}

TEST(ShellPageOrigin, DefaultPortsCompareEqual) {
  // 80 is the default port of http, so writing it out or leaving it off gives equal origins, and
  // the differing paths do not count.
  EXPECT_EQ(*origin_of("http://a.example/"), *origin_of("http://a.example:80/x"));
  EXPECT_NE(*origin_of("http://a.example/"), *origin_of("https://a.example/"));
}

}  // namespace
}  // namespace pavrin_lib::shell
