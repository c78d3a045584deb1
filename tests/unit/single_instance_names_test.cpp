// Single-instance naming and the decoding of a later launch's command line.
#include "shell/single_instance/single_instance_plugin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pavrin_lib::shell {
namespace {

// Checks how an application identifier becomes a bus name and then an object path, and how a
// NUL-separated command line becomes an argument list. The path is derived from the finished bus
// name, not from the identifier: dots turn into slashes, and hyphens into underscores because
// D-Bus paths do not allow them.
TEST(SingleInstanceNames, BusNameAndObjectPath) {
  struct Case {
    std::string identifier, name, path;
  };
  const Case cases[] = {
      {"com.zelto.pavrin", "com.zelto.pavrin.SingleInstance", "/com/zelto/pavrin/SingleInstance"},
      {"org.example.my-app", "org.example.my-app.SingleInstance", "/org/example/my_app/SingleInstance"},
      {"a-b.c-d", "a-b.c-d.SingleInstance", "/a_b/c_d/SingleInstance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(single_instance_bus_name(c.identifier), c.name);
    EXPECT_EQ(single_instance_object_path(c.name), c.path);
  }
  // A name that already starts with "/" gets no second one.
  EXPECT_EQ(single_instance_object_path("/x.y"), "/x/y");
}

TEST(SingleInstanceNames, CommandLineIsSplitAndMadeValidUtf8) {
  using namespace std::string_literals;
  struct Case {
    std::string cmdline;
    std::vector<std::string> argv;
  };
  // A NUL ends an argument, so the last one adds no empty entry, while two in a row do: app, NUL,
  // NUL, last, NUL gives three arguments. The s suffix keeps the embedded NULs in the string.
  const Case cases[] = {
      {"/usr/bin/pavrin-app\0"s, {"/usr/bin/pavrin-app"}},
      {"app\0--flag\0value with spaces\0"s, {"app", "--flag", "value with spaces"}},
      {"app\0\0last\0"s, {"app", "", "last"}},
      {"app\0caf\xc3\xa9\0"s, {"app", "caf\xc3\xa9"}},
      {"app\0a\xff" "b\0"s, {"app", "a\xef\xbf\xbd" "b"}},
      {"app\0\xc3\0"s, {"app", "\xef\xbf\xbd"}},
      {"no-terminator"s, {"no-terminator"}},
      {""s, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_command_line(c.cmdline), c.argv);
  }
  // Each invalid byte gets its own replacement character.
  EXPECT_EQ(to_valid_utf8("/tmp/\xfe\xfe"), "/tmp/\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
}  // namespace pavrin_lib::shell
