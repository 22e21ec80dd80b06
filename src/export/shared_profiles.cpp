#include "export/shared_profiles.hpp"

#include <vector>

#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {

std::shared_ptr<const Sect::ProfileLibrary> makeSharedProfiles(ifc::File& file,
                                                               const Model& model) {
  auto library = std::make_shared<Sect::ProfileLibrary>();
  // Only what some member sweeps: a definition nothing refers to is no use to a reader.
  const auto beamBuildsNone = [](const Record& r, double kind, const std::string& shape) {
    // Rectangular tapers are drawn in side view, from an outline of their own.
    if (kind == 21 || kind == 23) return true;
    // Beams of material 10, or of a "100,100" placeholder section, are not exported.
    const FieldSpec& material = tables::beam["materialCode"];
    if (material.index < r.size() && r[material.index] == Value(10)) return true;
    const std::vector<std::string> paras = splitSection(shape);
    return paras.size() > 2 && paras[1] == "100" && paras[2] == "100";
  };
  const auto add = [&](const std::vector<Record>& records, const RecordTable& t) {
    const FieldSpec* kind = t.find("sectionType");
    const FieldSpec* shape = t.find("sectionString");
    if (!kind || !shape) return;
    for (const Record& r : records) {
      if (kind->index >= r.size() || shape->index >= r.size()) continue;
      const Value& k = r[kind->index];
      const Value& s = r[shape->index];
      // Sections as the members read them; any other spelling is made by its member.
      if (!k.is_number() || !s.is_text()) continue;
      if (&t == &tables::beam && beamBuildsNone(r, k.as_real(), s.as_text())) continue;
      library->add(file, k.as_real(), s.as_text());
    }
  };
  std::vector<bool> seen(model.standardFloors.size());
  for (const Storey& s : model.storeys) {
    if (s.floor >= seen.size() || seen[s.floor]) continue;
    seen[s.floor] = true;
    const StandardFloor& f = model.standardFloors[s.floor];
    add(f.beams, tables::beam);
    add(f.subBeams, tables::subBeam);
    add(f.columns, tables::column);
    add(f.braces, tables::brace);
  }
  return library;
}

}  // namespace structifc
