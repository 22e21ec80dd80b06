/*
 * Routes one-line messages to a thread's sink or to stdout.
 */
#include "core/messages.hpp"

#include <cstdio>
#include <utility>

namespace structifc {
namespace {
// Empty in a new thread, whatever sink the starting thread has.
thread_local MessageSink current_sink;
}

void message(const std::string& line) {
  if (current_sink) {
    current_sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

MessageSink setMessageSink(MessageSink sink) {
  return std::exchange(current_sink, std::move(sink));
}

}  // namespace structifc
