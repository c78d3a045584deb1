// Finding page resources from call arguments.
#include "shell/builtins/page_resources.hpp"

namespace pavrin_lib::shell {

ResourceTable& page_resources(CallContext& call) {
  // The facility lives as long as the application, which outlives every call.
  return *call.app.facility<ResourceTable>();
}

std::expected<std::uint32_t, std::string> resource_id(const Args& args, std::string_view key) {
  return args.u32(key);
}

std::expected<std::optional<std::shared_ptr<const Image>>, std::string> optional_image(CallContext& call,
                                                                                       const Args& args,
                                                                                       std::string_view key) {
  if (!args.has(key)) return std::nullopt;
  auto id = resource_id(args, key);
  if (!id) return std::unexpected(id.error());
  auto image = page_resources(call).get<const Image>(*id, ResourceKind::Image);
  if (!image) return std::unexpected(image.error());
  return std::optional<std::shared_ptr<const Image>>(*image);
}

std::expected<std::optional<std::string>, std::string> optional_string(const Args& args, std::string_view key) {
  if (!args.has(key)) return std::nullopt;
  auto text = args.string(key);
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string>(std::move(*text));
}

}  // namespace pavrin_lib::shell
