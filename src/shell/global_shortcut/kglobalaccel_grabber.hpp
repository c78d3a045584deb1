// Global shortcuts through KDE's kglobalaccel on the session bus, as a component of the application's own.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "shell/global_shortcut/key_grabs.hpp"
#include "shell/shortcut_text/syntax.hpp"

namespace pavrin_lib::shell {

class KGlobalAccelGrabber final : public KeyGrabs {
 public:
  // Whether org.kde.kglobalaccel has an owner on the session bus or the bus can start one.
  static bool offered();

  // Connects to the session bus on a connection of its own, removes what a run that was killed left
  // registered under `component` (the application's identifier; `friendly_name` is what KDE's
  // settings show for it) and starts the thread that hears the presses.
  static std::expected<std::unique_ptr<KGlobalAccelGrabber>, std::string> start(std::string component,
                                                                                std::string friendly_name,
                                                                                Listener listener);
  // Every registration of this run is removed from kglobalaccel before the connection closes.
  ~KGlobalAccelGrabber() override;
  KGlobalAccelGrabber(const KGlobalAccelGrabber&) = delete;
  KGlobalAccelGrabber& operator=(const KGlobalAccelGrabber&) = delete;

  // A combination kglobalaccel gives to another component is refused, and none of these stays.
  std::expected<void, std::string> grab(const std::vector<Shortcut>& shortcuts) override;
  void ungrab(const std::vector<Shortcut>& shortcuts) override;

  class Impl;

 private:
  explicit KGlobalAccelGrabber(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pavrin_lib::shell
