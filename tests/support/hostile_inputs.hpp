// Values a careless or hostile page may send in any argument, and what every answer to them must be:
// a short sentence, however long or strange the input it repeats.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/command.hpp"

namespace pavrin_test {

struct HostileInput {
  const char* what;
  pavrin_lib::shell::Json value;
};

// Long and odd texts (a 1 MiB name, 70,000 characters, control characters and NUL), numbers out of every
// range, wrong types and deep or wide arrays, each as the JSON reader would hand it over.
const std::vector<HostileInput>& hostile_inputs();

// The texts among them, for places that take a text only (command names, argument keys).
std::vector<std::string> hostile_texts();

// "A few hundred bytes": longer than any fixed sentence (the longest lists the known base folders)
// with a cut repeat of the input in it, at three bytes a character for Chinese input.
inline constexpr std::size_t kLongestAnswerBytes = 512;

// Why the answer is not a short sentence in the program's language; empty when it is one.
std::string answer_problem(std::string_view answer);

}  // namespace pavrin_test
