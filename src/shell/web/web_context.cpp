// Web context set-up: local storage under the user's data directory, the page scheme, automation.
#include "shell/web/web_context.hpp"

#include <string>

#include "shell/core/shell_core.hpp"
#include "shell/web/automation.hpp"
#include "shell/web/page_scheme.hpp"

namespace pavrin_lib::shell {

namespace {

// $XDG_DATA_HOME/<identifier>: the only place the web view keeps anything.
std::string data_directory(const AppConfig& config) {
  GCharPtr path(g_build_filename(g_get_user_data_dir(), config.identifier.c_str(), nullptr));
  return path.get();
}

}  // namespace

WebContext::WebContext(ShellCore& core) {
  std::string base = data_directory(core.config());
  GCharPtr cache(g_build_filename(base.c_str(), "cache", nullptr));
  data_manager_ = adopt(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                                                 base.c_str(), "base-cache-directory", cache.get(),
                                                                 nullptr)));
  context_ = adopt(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  // The page comes from memory or a local server; a disk cache would only be files we do not need.
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_page_scheme(context_.get(),
                       core.config().csp.value_or(std::string(kDefaultContentSecurityPolicy)));
  automation_ = enable_automation_if_requested(core, context_.get());
}

}  // namespace pavrin_lib::shell
