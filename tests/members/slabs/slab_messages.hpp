#pragma once
// Collects the one-line messages sent while a test step runs.

#include <string>
#include <vector>

#include "core/messages.hpp"

namespace structifc::testing {

/// Collects the messages for the lifetime of the object.
class MessageLog {
 public:
  MessageLog() : sink_([this](const std::string& line) { lines.push_back(line); }) {}
  std::vector<std::string> lines;

 private:
  ScopedMessageSink sink_;
};

}  // namespace structifc::testing
