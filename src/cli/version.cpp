/*
 * Joins the program name, a space and kVersion into one string.
 */
#include "structifc/version.hpp"

#include "cli/commands.hpp"

namespace structifc {

std::string versionText() {
  return std::string("structifc ") + std::string(kVersion);
}

}  // namespace structifc
