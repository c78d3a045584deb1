// The shape of a group of built-in operations: one row per operation, its grant and its handler.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "shell/bridge/command.hpp"
#include "shell/core/shell_handle.hpp"

namespace pavrin_lib::shell {

class ShellCore;

// Who is calling and what: the application, the label of the window whose page made the call,
// and the name it called ("group.operation").
struct CallContext {
  ShellCore& core;
  ShellHandle app;
  std::string_view window_label;
  std::string_view name;
};

using OperationHandler = std::function<CommandResult(CallContext& call, const Args& args)>;

// An operation the page may call when granted; without a handler nothing here answers it.
struct Operation {
  std::string_view name;
  bool granted;
  OperationHandler handler;
};

// The groups and facilities that serve operations each hand the application one of these.
struct OperationGroup {
  std::string_view name;
  std::span<const Operation> operations;
};

}  // namespace pavrin_lib::shell
