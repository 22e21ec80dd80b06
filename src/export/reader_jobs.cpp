/*
 * Recognises one command-line option and reads its thread count; the index is advanced only when a
 * value follows.
 */
#include "export/reader_jobs.hpp"

#include <charconv>

namespace structifc {

bool takeJobsOption(const std::vector<std::string>& args, std::size_t& i, unsigned& jobs,
                    std::optional<std::string>& error) {
  const std::string& a = args[i];
  if (a != "--jobs" && a != "-j") return false;
  if (i + 1 >= args.size()) {
    error = a + " needs a number of threads";
    return true;
  }
  const std::string& v = args[++i];
  unsigned n = 0;
  // Signs and spaces are refused, and parsing stops at the first stray character, so "4x" fails
  // the pointer test below.
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1 || n > 1024)
    error = a + " " + v + ": expected a number from 1 to 1024";
  else
    jobs = n;
  return true;
}

}  // namespace structifc
