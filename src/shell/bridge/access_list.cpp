// The access list of built-in operations, read from the groups' tables: deny by default.
#include "shell/bridge/access_list.hpp"

#include <algorithm>
#include <array>

namespace pavrin_lib::shell {

namespace {

// Only pages in these windows are granted anything.
constexpr std::array kScopedWindows{std::string_view("main")};

}  // namespace

PageAccess page_access(std::span<const OperationGroup> groups, std::string_view window_label, std::string_view group,
                       std::string_view operation) {
  auto known = std::ranges::find(groups, group, &OperationGroup::name);
  if (known == groups.end()) return {Access::UnknownGroup, nullptr};
  auto row = std::ranges::find(known->operations, operation, &Operation::name);
  bool in_scope = std::ranges::find(kScopedWindows, window_label) != kScopedWindows.end();
  if (row == known->operations.end() || !row->granted || !in_scope) return {Access::Refused, nullptr};
  return {Access::Granted, &*row};
}

}  // namespace pavrin_lib::shell
