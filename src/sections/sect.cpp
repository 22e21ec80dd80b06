/*
 * Turns a section type code and section string into profile entities by running the maker
 * registered for that code. The maker table is one object shared by all threads behind a mutex,
 * while the library in use is a thread-local pointer. makeProfiles asks that library first and
 * runs a maker only when it does not hold the section. Held profiles are positions, looked up in
 * the file passed in.
 */
#include "sections/sect.hpp"

#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/fields.hpp"
#include "ifc/validate.hpp"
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

thread_local const ProfileLibrary* inUse = nullptr;

// Written negated, the range test also refuses NaN, and its bound keeps the cast to int in range.
std::vector<ifc::Entity> makeNew(ifc::File& file, double kind, const std::string& shapeValue) {
  // Codes are whole numbers; any other kind is simply not in the catalogue.
  if (!(std::abs(kind) < 1e9) || kind != std::floor(kind)) return {};
  ProfileMaker maker;
  {
    Catalogue& c = catalogue();
    const std::lock_guard guard(c.lock);
    const auto it = c.makers.find(static_cast<int>(kind));
    if (it == c.makers.end()) return {};
    // Copied out so that the maker runs after the lock is released: a slow one holds up no other
    // thread, and registerProfile cannot replace it mid-call.
    maker = it->second;
  }
  return maker(file, splitSection(shapeValue), shapeValue);
}

}  // namespace

std::vector<ifc::Entity> makeProfiles(ifc::File& file, double kind, const std::string& shapeValue) {
  std::vector<ifc::Entity> profiles;
  makeProfiles(file, kind, shapeValue, profiles);
  return profiles;
}

void makeProfiles(ifc::File& file, double kind, const std::string& shapeValue,
                  std::vector<ifc::Entity>& out) {
  if (inUse)
    if (const std::vector<std::uint32_t>* held = inUse->find(kind, shapeValue)) {
      out.clear();
      for (const std::uint32_t p : *held) out.push_back(file.at(p));
      return;
    }
  out = makeNew(file, kind, shapeValue);
}

// The number comes first at a fixed width, so two different pairs cannot run together into one
// key. Its bytes count, not its value: 0.0 and -0.0 differ.
std::string ProfileLibrary::keyOf(double kind, const std::string& shapeValue) {
  std::string key(reinterpret_cast<const char*>(&kind), sizeof kind);
  key += shapeValue;
  return key;
}

void ProfileLibrary::add(ifc::File& file, double kind, const std::string& shapeValue) {
  auto [it, fresh] = byKey_.try_emplace(keyOf(kind, shapeValue));
  if (!fresh) return;
  const ifc::File::Mark mark = file.mark();
  try {
    for (const ifc::Entity e : makeNew(file, kind, shapeValue)) it->second.push_back(e.index());
    // A profile that breaks a rule is left to its members, which fail on it alone.
    if (!ifc::validateRange(file, mark.entities).empty()) {
      file.rollback(mark);
      it->second.clear();
    }
  } catch (const std::exception&) {
    // The member fails on its own when it is built.
    file.rollback(mark);
    it->second.clear();
  }
  // The entry was made before the profiles, so one left empty must go, or find would return an
  // empty list instead of null.
  if (it->second.empty()) byKey_.erase(it);
}

const std::vector<std::uint32_t>* ProfileLibrary::find(double kind,
                                                       const std::string& shapeValue) const {
  // The key keyOf makes, without its heap block where it fits here.
  char key[64];
  if (sizeof kind + shapeValue.size() > sizeof key) {
    const auto it = byKey_.find(keyOf(kind, shapeValue));
    return it == byKey_.end() ? nullptr : &it->second;
  }
  std::memcpy(key, &kind, sizeof kind);
  std::memcpy(key + sizeof kind, shapeValue.data(), shapeValue.size());
  const auto it = byKey_.find(std::string_view(key, sizeof kind + shapeValue.size()));
  return it == byKey_.end() ? nullptr : &it->second;
}

// Keeping the earlier pointer lets scopes nest; they must end in reverse order on the thread that
// opened them.
UseProfileLibrary::UseProfileLibrary(const ProfileLibrary* library) : previous_(inUse) {
  inUse = library;
}

UseProfileLibrary::~UseProfileLibrary() {
  inUse = previous_;
}

void registerProfile(int code, ProfileMaker maker) {
  Catalogue& c = catalogue();
  const std::lock_guard guard(c.lock);
  c.makers[code] = std::move(maker);
}

}  // namespace structifc::Sect
