// The JSON form of a window record, with its keys in the order the page relies on.
#include "platform/window_info.hpp"

namespace pavrin_lib::platform {

nlohmann::ordered_json to_json(const WindowInfo& info) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["id"] = info.id;
  out["title"] = info.title;
  out["process_id"] = info.process_id;
  out["program_path"] = info.program_path;
  out["is_topmost"] = info.is_topmost;
  out["desktop"] = info.desktop ? nlohmann::ordered_json(*info.desktop) : nlohmann::ordered_json(nullptr);
  out["desktop_name"] = info.desktop_name ? nlohmann::ordered_json(*info.desktop_name) : nlohmann::ordered_json(nullptr);
  return out;
}

}  // namespace pavrin_lib::platform
