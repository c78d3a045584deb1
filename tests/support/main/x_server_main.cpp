// The main() of every test program that runs against one private X server, with openbox on it
// when built with PAVRIN_TEST_WINDOW_MANAGER=1.
#include <gtest/gtest.h>

#include "support/x_server.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(
      new pavrin_test::XServerEnvironment({.window_manager = PAVRIN_TEST_WINDOW_MANAGER != 0}));
  return RUN_ALL_TESTS();
}
