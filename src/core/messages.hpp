#pragma once
// The one-line messages of the member operations (members skipped with a reason).
// They go through one sink per thread: standard output unless a caller installs its own.

#include <functional>
#include <string>

namespace structifc {

using MessageSink = std::function<void(const std::string&)>;

/// Sends one line (without its newline) to the current thread's sink.
void message(const std::string& line);

/// Installs a sink for the current thread; an empty sink restores standard output.
/// Returns the previous sink.
MessageSink setMessageSink(MessageSink sink);

/// Installs a sink for the lifetime of the guard, then restores the previous one.
class ScopedMessageSink {
 public:
  explicit ScopedMessageSink(MessageSink sink) : previous_(setMessageSink(std::move(sink))) {}
  ~ScopedMessageSink() { setMessageSink(std::move(previous_)); }
  ScopedMessageSink(const ScopedMessageSink&) = delete;
  ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

 private:
  MessageSink previous_;
};

}  // namespace structifc
