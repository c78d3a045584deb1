// The client windows the platform lists now, keyed by id text, for tests that look rows up.
#pragma once

#include <map>
#include <string>

#include "platform/window_info.hpp"

namespace pavrin_test {

// A failed listing is reported as a test failure and gives an empty map.
std::map<std::string, pavrin_lib::platform::WindowInfo> listed_windows_by_id();

}  // namespace pavrin_test
