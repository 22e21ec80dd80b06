#include "core/errors.hpp"

namespace structifc {

Error& Error::within(const std::string& label) {
  if (label.empty() || (!context_.empty() && context_.front() == label)) return *this;
  // A message made before contexts existed may already start with the label.
  if (context_.empty()) {
    const std::string_view d = detail();
    if (d.starts_with(label) && d.size() > label.size() &&
        (d[label.size()] == ':' || d[label.size()] == ' '))
      return *this;
  }
  context_.insert(context_.begin(), label);
  full_ = label + ": " + full_;
  return *this;
}

}  // namespace structifc
