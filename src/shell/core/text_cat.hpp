// Joining texts and numbers into one string (the toolchain has no std::format).
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace pavrin_lib::shell {

inline void append_part(std::string& out, std::string_view part) { out.append(part); }
inline void append_part(std::string& out, const char* part) { out.append(part ? part : ""); }
template <std::integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>)
void append_part(std::string& out, T number) {
  out.append(std::to_string(number));
}

template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string out;
  (append_part(out, parts), ...);
  return out;
}

}  // namespace pavrin_lib::shell
