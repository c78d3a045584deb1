// Which of the shell's built-in operations ("group.operation") a page may call.
#pragma once

#include <string_view>

namespace pavrin_lib::shell {

enum class Access {
  Granted,
  Refused,       // listed as refused, or an unlisted operation of a known group (deny by default)
  UnknownGroup,  // no such group of built-in operations
};

// The access list applies to pages shown in the windows it names; everything else is refused.
Access page_access(std::string_view window_label, std::string_view group, std::string_view operation);

}  // namespace pavrin_lib::shell
