// The MIME type a page file is served with.
#pragma once

#include <string>
#include <string_view>

namespace pavrin_lib::shell {

// Known web types by extension (scripts must be JavaScript for module loading); GIO guesses the rest.
std::string mime_type_for(std::string_view path, std::string_view content);

}  // namespace pavrin_lib::shell
