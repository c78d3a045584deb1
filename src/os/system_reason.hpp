// Why a system call failed, as a short phrase in the program's language.
#pragma once

#include <string>

namespace pavrin_lib::os {

// The reason errno gives, for the failures a user can do something about; the number otherwise.
// strerror would answer in the C library's language, not the program's.
std::string system_reason(int error);

}  // namespace pavrin_lib::os
