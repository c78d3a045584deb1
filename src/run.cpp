// Assembles the application: facilities, shared state, commands, setup hook, listeners, exit pass.
#include "run.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/compiled_config.hpp"
#include "app/exit_pass.hpp"
#include "app/journal_replay.hpp"
#include "commands/dispatch.hpp"
#include "desktop/desktop_changes.hpp"
#include "desktop/page_shortcuts.hpp"
#include "desktop/main_window.hpp"
#include "desktop/second_launch.hpp"
#include "desktop/main_tray.hpp"
#include "os/private_files.hpp"
#include "platform/window_control.hpp"
#include "state/window_registry.hpp"
#include "shell/builtins/builtins.hpp"
#include "shell/core/builder.hpp"
#include "shell/desktop_apps/app_icon_image.hpp"
#include "shell/desktop_apps/desktop_app_index.hpp"

namespace pavrin_lib {

namespace {

// describe_windows reaches the installed desktop entries and the image library through the shell.
commands::DesktopLookup desktop_lookup() {
  auto index = std::make_shared<shell::DesktopAppIndex>();
  auto icons = std::make_shared<shell::ThemedIconImages>();
  commands::DesktopLookup lookup;
  lookup.find_app = [index, icons](const platform::WindowDetails& window,
                                   std::uint32_t icon_size) -> std::optional<commands::AppEntry> {
    shell::WindowClues clues{window.desktop_ids, window.window_class ? window.window_class->instance : "",
                             window.window_class ? window.window_class->class_name : "", window.program_path};
    auto match = index->find(clues);
    if (!match) return std::nullopt;
    return commands::AppEntry{match->id, match->name, icons->data_url(match->icon, icon_size).value_or(""),
                              match->matched_by};
  };
  lookup.icon_image = [](const platform::WindowIcon& icon, std::uint32_t size) {
    return shell::argb_icon_data_url(icon.width, icon.height, icon.argb, size);
  };
  return lookup;
}

}  // namespace

int run() {
  shell::Builder builder;

  // First, so that a second launch hands over to this run and shows its window before anything else starts.
  builder.plugin(desktop::single_instance_facility());

  // The page registers its shortcuts itself; the program adds none of its own.
  builder.plugin(desktop::global_shortcut_facility());

  // So that the page re-lists when the desktop changed, never on a timer.
  builder.plugin(desktop::desktop_watch_facility());

  // The shell's own groups of operations the page may call, as their tables grant.
  builder.operations(shell::builtin_groups());

  // The one registry of changes made to other windows, shared by the commands and the exit pass.
  auto state = std::make_shared<state::WindowState>();
  builder.manage(state);

  builder.invoke_handler(commands::command_table(desktop::apply_tray_locale, desktop_lookup()));

  // The tray needs the running toolkit, so it is built by the setup hook rather than here.
  builder.setup(desktop::build_tray);

  // Closing the window hides it while a tray host shows the icon, and minimises it otherwise.
  builder.on_window_event(desktop::handle_close_request);

  // The window opens where the user left it in the last run, and where they leave it is kept.
  auto config = app::app_config();
  builder.manage(desktop::place_main_window_as_left(config));
  builder.on_window_event(desktop::follow_main_window_place);

  // Declared before the application, so that it outlives everything the application holds of it
  // (the desktop watch's subscription to KWin's events).
  std::unique_ptr<platform::WindowControlScope> window_control;
  auto application = builder.build(std::move(config));
  if (!application) {
    std::fprintf(stderr, "failed to build the application: %s\n",
                 application.error().c_str());
    std::fflush(stderr);
    std::abort();
  }
  // Only the instance that kept the single-instance name gets here, before any page exists: a second
  // launch never touches what the running one has loaded into the compositor. The backend stays
  // until the exit pass has put everything back.
  window_control = platform::begin_window_control();
  // First put back what an earlier run left changed, then start this run's own journal.
  const std::string journal_base = os::runtime_base_directory();
  const std::string journal_folder = app::journal_folder();
  if (auto header = state::current_journal_header()) {
    state->journal.report_replayed_windows(app::replay_journals(journal_base, journal_folder, *header));
    state->journal.open(journal_base, journal_folder, std::move(*header));
  } else {
    state->journal.open(journal_base, journal_folder);
  }
  // The exit pass runs on the run's exit event, whatever ends it.
  return application->run([](shell::ShellHandle& handle, const shell::RunEvent& event) {
    desktop::keep_main_window_place(handle, event);
    app::handle_run_event(handle, event);
  });
}

}  // namespace pavrin_lib
