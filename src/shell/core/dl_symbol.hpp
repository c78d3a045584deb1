// Typed lookup of one entry point in a library opened with dlopen.
#pragma once

#include <dlfcn.h>

#include <string>

namespace pavrin_lib::shell {

// Fills `slot` with the symbol's address; on failure records its name in `missing`, so the
// caller can say which entry point the installed library lacks.
template <class F>
bool resolve_dl_symbol(void* handle, const char* name, F& slot, std::string& missing) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  if (!slot) missing = name;
  return slot != nullptr;
}

}  // namespace pavrin_lib::shell
