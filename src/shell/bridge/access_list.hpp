// Which of the shell's built-in operations ("group.operation") a page may call.
#pragma once

#include <span>
#include <string_view>

#include "shell/bridge/operation_table.hpp"

namespace pavrin_lib::shell {

enum class Access {
  Granted,
  Refused,       // listed as refused, or an unlisted operation of a known group (deny by default)
  UnknownGroup,  // no such group of built-in operations
};

struct PageAccess {
  Access access;
  const Operation* operation;  // the granted row, otherwise null
};

// The grants are the rows of the groups' tables. They apply to pages shown in the windows the
// access list names; everything else is refused.
PageAccess page_access(std::span<const OperationGroup> groups, std::string_view window_label, std::string_view group,
                       std::string_view operation);

}  // namespace pavrin_lib::shell
