#include "sections/sect.hpp"

#include <cmath>
#include <mutex>
#include <utility>

#include "core/fields.hpp"
#include "sections/catalogue.hpp"

namespace structifc::Sect {

namespace {

struct Catalogue {
  std::mutex lock;
  detail::Registry makers;

  Catalogue() {
    detail::addPlainProfiles(makers);
    detail::addTaperedProfiles(makers);
    detail::addCompositeProfiles(makers);
  }
};

Catalogue& catalogue() {
  static Catalogue c;
  return c;
}

}  // namespace

std::vector<ifc::Entity> makeProfiles(ifc::File& file, double kind, const std::string& shapeValue) {
  // Codes are whole numbers; any other kind is simply not in the catalogue.
  if (!(std::abs(kind) < 1e9) || kind != std::floor(kind)) return {};
  ProfileMaker maker;
  {
    Catalogue& c = catalogue();
    const std::lock_guard guard(c.lock);
    const auto it = c.makers.find(static_cast<int>(kind));
    if (it == c.makers.end()) return {};
    maker = it->second;
  }
  return maker(file, splitSection(shapeValue), shapeValue);
}

void registerProfile(int code, ProfileMaker maker) {
  Catalogue& c = catalogue();
  const std::lock_guard guard(c.lock);
  c.makers[code] = std::move(maker);
}

}  // namespace structifc::Sect
