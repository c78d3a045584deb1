// The compiled-in configuration: identity, the main window, page origin, icon.
#pragma once

#include <string_view>

#include "shell/core/app_config.hpp"

namespace pavrin_lib::app {

inline constexpr std::string_view kProductName = "Lurvik";
inline constexpr std::string_view kVersion = "0.2.0";
inline constexpr std::string_view kIdentifier = "com.zelto.pavrin";
inline constexpr std::string_view kPackageName = "pavrin-app";
inline constexpr std::string_view kPackageDescription = "Pavrin: quick hide and restore for work windows";
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kDevServerUrl = "http://127.0.0.1:1420/";
inline constexpr std::string_view kFrontendDist = "../dist";

// The 32x32 RGBA icon drawn by icons/draw_icon.py.
shell::Image default_icon();

shell::AppConfig app_config();

}  // namespace pavrin_lib::app
