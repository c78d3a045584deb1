// search_forms: what the page's search matches a text by, which the page cannot work out itself
// (the browser has no pinyin).
#include "commands/commands.hpp"
#include "commands/search_form.hpp"

namespace pavrin_lib::commands {

CommandResult search_forms(const Args& args) {
  auto texts = args.strings("texts");
  if (!texts) return std::unexpected(texts.error());
  shell::Json answer = shell::Json::array();
  for (const auto& text : *texts) {
    auto form = search_form(text);
    if (!form) return std::unexpected(form.error());
    answer.push_back(shell::Json{{"spelled", std::move(form->spelled)}, {"initials", std::move(form->initials)}});
  }
  return answer;
}

}  // namespace pavrin_lib::commands
