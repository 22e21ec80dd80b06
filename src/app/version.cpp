/*
 * Joins the program's name and its version constant into one string.
 */
#include "structifc/version.hpp"

#include "app/commands.hpp"

namespace structifc {

std::string versionText() {
  return std::string("structifc ") + std::string(kVersion);
}

}  // namespace structifc
