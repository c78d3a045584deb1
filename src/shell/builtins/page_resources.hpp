// What the built-in groups share about page resources: the table, ids in arguments, images.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/operation_table.hpp"
#include "shell/core/app_config.hpp"
#include "shell/builtins/resource_table.hpp"

namespace pavrin_lib::shell {

// The application's one table; its facility ends with the application, releasing every id.
ResourceTable& page_resources(CallContext& call);

// The resource id under `key` ("rid" for the object an operation acts on).
std::expected<std::uint32_t, std::string> resource_id(const Args& args, std::string_view key = "rid");

// The image named by the id under `key`; nullopt when the key is absent or null.
std::expected<std::optional<std::shared_ptr<const Image>>, std::string> optional_image(CallContext& call,
                                                                                       const Args& args,
                                                                                       std::string_view key);

// An optional text argument: absent or null is nullopt.
std::expected<std::optional<std::string>, std::string> optional_string(const Args& args, std::string_view key);

}  // namespace pavrin_lib::shell
