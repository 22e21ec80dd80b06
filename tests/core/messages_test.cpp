/*
 * Checks where message lines go: to the innermost live sink, back to the outer one when the inner
 * guard leaves its scope, and to standard output when no sink is installed.
 */
#include "core/messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace structifc {
namespace {

TEST(Messages, GoToTheInstalledSinkAndTheGuardRestoresThePreviousOne) {
  std::vector<std::string> outer, inner;
  {
    ScopedMessageSink a([&](const std::string& l) { outer.push_back(l); });
    message("Beam_1, 截面类型99未定义");
    {
      ScopedMessageSink b([&](const std::string& l) { inner.push_back(l); });
      message("楼板3未生成");
    }
    message("按三角形生成");
  }
  EXPECT_EQ(outer, (std::vector<std::string>{"Beam_1, 截面类型99未定义", "按三角形生成"}));
  EXPECT_EQ(inner, (std::vector<std::string>{"楼板3未生成"}));
}

TEST(Messages, WithoutASinkALineGoesToStandardOutput) {
  ::testing::internal::CaptureStdout();
  // The expected output ends in a newline that the line passed in lacks.
  message("CantiSlab_4, 板厚为0但无邻接板");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "CantiSlab_4, 板厚为0但无邻接板\n");
}

}  // namespace
}  // namespace structifc
