// A shortcut as the int Qt (and so KDE's kglobalaccel) writes a key combination in: Qt::Key | modifiers.
#pragma once

#include <optional>

#include "shell/shortcut_text/syntax.hpp"

namespace pavrin_lib::shell {

// nullopt for a key that Qt has no code for.
std::optional<int> qt_key_code(const Shortcut& shortcut);

}  // namespace pavrin_lib::shell
