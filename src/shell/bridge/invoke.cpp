// Names without a dot go to the program's handler; "group.operation" is checked, then served from its table.
#include "shell/bridge/invoke.hpp"

#include <atomic>

#include "shell/core/shown_input.hpp"
#include "shell/core/text_cat.hpp"
#include "shell/bridge/access_list.hpp"
#include "shell/core/shell_core.hpp"

namespace pavrin_lib::shell {

namespace {

// Splits calls on the presence of a dot in the name: plain names reach the program's handler and
// are counted, dotted names must pass page_access before their table row runs. Failures come back
// as error text in the result.
std::atomic<std::uint64_t> commands_run{0};

// Fixed forms the page's side knows; only the repeated name is cut short.
std::string not_found(std::string_view name) { return cat("Command ", shown_input(name), " not found"); }
std::string not_allowed(std::string_view name) { return cat("Command ", shown_input(name), " not allowed by ACL"); }

}  // namespace

CommandResult invoke_command(ShellCore& core, std::string_view window_label, std::string_view name, const Args& args) {
  ShellHandle app = core.handle();
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    if (!core.command_handler) return std::unexpected(not_found(name));
    // Counted before the handler runs, so a call it answers with nullopt counts too. Relaxed order
    // is enough because the counter guards no other data.
    commands_run.fetch_add(1, std::memory_order_relaxed);
    std::optional<CommandResult> result = core.command_handler(name, args, app);
    return result ? std::move(*result) : std::unexpected(not_found(name));
  }

  // Only the first dot splits: "a.b.c" gives group "a" and operation "b.c".
  std::string_view group = name.substr(0, dot);
  std::string_view operation = name.substr(dot + 1);
  PageAccess access = page_access(core.operation_groups, window_label, group, operation);
  switch (access.access) {
    case Access::UnknownGroup: return std::unexpected(not_found(name));
    case Access::Refused: return std::unexpected(not_allowed(name));
    case Access::Granted: break;
  }
  // Calling an empty std::function would throw, so a granted row without a handler is answered as
  // not found.
  if (!access.operation->handler) return std::unexpected(not_found(name));
  CallContext call{core, app, window_label, name};
  return access.operation->handler(call, args);
}

std::uint64_t program_commands_run() { return commands_run.load(std::memory_order_relaxed); }

}  // namespace pavrin_lib::shell
