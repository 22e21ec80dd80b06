#include "app/commands.hpp"

namespace structifc {

std::string versionText() {
  return std::string("structifc ") + STRUCTIFC_VERSION;
}

}  // namespace structifc
