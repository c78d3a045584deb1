// The commands with windows spread over four workspaces of openbox, which unmaps the windows of the
// workspaces not shown and marks them IconicState: the checks of workspace_checks.hpp, one test each.
#include <gtest/gtest.h>

#include "commands/workspace_checks.hpp"

namespace pavrin_test::workspaces {
namespace {

class OnOpenbox : public testing::TestWithParam<Check> {
 protected:
  FixtureDisplay fixture;
};

TEST_P(OnOpenbox, Check) { GetParam().run(fixture); }

INSTANTIATE_TEST_SUITE_P(Workspaces, OnOpenbox, testing::ValuesIn(kChecks),
                         [](const testing::TestParamInfo<Check>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pavrin_test::workspaces
