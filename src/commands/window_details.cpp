// describe_windows: class, kind, icon and application of the given windows, for the page's rows.
#include <algorithm>
#include <memory>

#include "commands/commands.hpp"
#include "platform/window_control.hpp"
#include "platform/window_details.hpp"

namespace pavrin_lib::commands {

namespace {

constexpr std::uint32_t kDefaultIconSize = 32;
constexpr std::uint32_t kLargestIconSize = 256;

std::string file_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

shell::Json describe(const platform::WindowDetails& details, const DesktopLookup& lookup, std::uint32_t icon_size) {
  const std::string instance = details.window_class ? details.window_class->instance : "";
  const std::string class_name = details.window_class ? details.window_class->class_name : "";

  std::optional<AppEntry> app;
  const bool has_clues = !details.desktop_ids.empty() || !instance.empty() || !class_name.empty() ||
                         !details.program_path.empty();
  if (lookup.find_app && has_clues) app = lookup.find_app(details, icon_size);
  std::optional<std::string> icon;
  // Only the window's own pictures: some window managers (openbox) give iconless windows a
  // generic one, so the page decides between this and the application's icon.
  if (details.icon && lookup.icon_image) icon = lookup.icon_image(*details.icon, icon_size);

  // The name a user knows: the installed entry's, else the executable's, else the class's.
  std::string display_name = app ? app->name : "";
  if (display_name.empty()) display_name = file_name(details.program_path);
  if (display_name.empty()) display_name = class_name.empty() ? instance : class_name;

  shell::Json record = shell::Json::object();
  record["id"] = platform::format_window_id(details.window);
  if (details.window_class) {
    record["wm_class"] = {{"instance", instance}, {"class", class_name}};
  } else {
    record["wm_class"] = nullptr;
  }
  record["window_type"] = details.window_type;
  record["icon"] = icon ? shell::Json(*icon) : shell::Json(nullptr);
  if (app) {
    record["app"] = {{"id", app->id},
                     {"name", app->name},
                     {"icon", app->icon.empty() ? shell::Json(nullptr) : shell::Json(app->icon)},
                     {"matched_by", app->matched_by}};
  } else {
    record["app"] = nullptr;
  }
  record["display_name"] = display_name;
  return record;
}

}  // namespace

CommandResult describe_windows(const Args& args, WindowDetailsCache& cache) {
  auto id_texts = args.strings("ids");
  if (!id_texts) return std::unexpected(id_texts.error());
  std::uint32_t icon_size = kDefaultIconSize;
  if (args.has("iconSize")) {
    // Any whole number is brought into 1 to kLargestIconSize, however far outside it lies.
    auto size = args.value("iconSize");
    if (size->is_number_unsigned()) {
      icon_size = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(size->get<std::uint64_t>(), 1, kLargestIconSize));
    } else if (size->is_number_integer()) {
      icon_size = static_cast<std::uint32_t>(std::clamp<std::int64_t>(size->get<std::int64_t>(), 1, kLargestIconSize));
    } else {
      return std::unexpected(args.i64("iconSize").error());
    }
  }
  std::vector<platform::WindowId> windows;
  for (const auto& text : *id_texts) {
    auto window = platform::parse_window_id(text);
    if (!window) return std::unexpected(window.error());
    windows.push_back(*window);
  }

  shell::Json answer = shell::Json::array();
  std::unique_ptr<platform::WindowControl> control;
  for (platform::WindowId window : windows) {
    if (const shell::Json* known = cache.find(window, icon_size)) {
      answer.push_back(*known);
      continue;
    }
    if (!control) {
      auto opened = platform::open_window_control();
      if (!opened) return std::unexpected(opened.error());
      control = std::move(*opened);
    }
    // A window closed since the page listed it is left out; the next list drops it too.
    auto details = control->describe_window(window, icon_size);
    if (!details) continue;
    shell::Json record = describe(*details, cache.lookup(), icon_size);
    cache.keep(window, icon_size, record);
    answer.push_back(std::move(record));
  }
  return answer;
}

}  // namespace pavrin_lib::commands
