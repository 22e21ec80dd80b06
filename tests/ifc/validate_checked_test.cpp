// Instances validateRange found valid are not checked again in full by validate: each case
// builds one file twice, once validating its steps as they are built, once not, then damages
// it (a set on a checked instance or on what it refers to, a GlobalId given, a rollback);
// validate must report the same problems of both, and the damage among them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ifc/attr.hpp"
#include "ifc/file.hpp"
#include "ifc/validate.hpp"

namespace structifc::ifc {
namespace {

// A GlobalId of its own per number, the same in both builds of a case.
std::string gid(unsigned n) {
  std::string g(22, '0');
  for (std::size_t k = 21; n > 0; --k, n /= 10) g[k] = static_cast<char>('0' + n % 10);
  return g;
}

List coordinates(std::vector<double> c) {
  List l;
  for (const double d : c) l.emplace_back(d);
  return l;
}
Entity pt(File& f, std::vector<double> c) {
  return f.create("IfcCartesianPoint", {coordinates(std::move(c))});
}
Entity dir(File& f, std::vector<double> c) {
  return f.create("IfcDirection", {coordinates(std::move(c))});
}

// Builds a case's file; `check` validates each step's range as the exporter does.
class Builder {
 public:
  // Keeps a reference to the file, which must outlive the builder.
  Builder(File& f, bool check) : f_(f), check_(check) {}
  File& file() { return f_; }
  // A step: whatever `build` makes, checked as one range when checking.
  template <class Build>
  void step(Build&& build) {
    // The count before the build is the start of the range, so exactly what this step adds is
    // checked. Instances made outside a step stay unchecked, which some cases rely on.
    const std::size_t from = f_.mark().entities;
    build();
    // The problems found are dropped: a range may fail here, and the validate at the end has to
    // report it.
    if (check_) validateRange(f_, from);
  }

 private:
  File& f_;
  bool check_;
};

struct Case {
  const char* name;
  // Looked for as part of a problem's text, usually the name of the rule that is broken.
  const char* reported;  // what the damage makes validate report
  // Run twice, on a fresh file each time, so it must build the same instances in the same order
  // and keep no state between runs.
  std::function<void(Builder&)> build;
};

Entity placement(File& f, const Attr& location, const Attr& axis, const Attr& ref) {
  return f.create("IfcAxis2Placement3D", {location, axis, ref});
}
// Takes Attr for the placement and the shape so that nullptr can leave either unset. The
// attributes after Representation are not given.
Entity product(File& f, unsigned id, const Attr& place, const Attr& shape) {
  return f.create("IfcBuildingElementProxy",
                  {gid(id), nullptr, "P", nullptr, nullptr, place, shape});
}
// Adds its own point, placement and direction before the solid itself, so each call puts more than
// one instance into the file or the step's range.
Entity extrusion(File& f, Entity profile) {
  return f.create(
      "IfcExtrudedAreaSolid",
      {profile, placement(f, pt(f, {0, 0, 0}), nullptr, nullptr), dir(f, {0, 0, 1}), 1000.0});
}
Entity property(File& f, const char* name) {
  return f.create("IfcPropertySingleValue", {name, nullptr, f.typed("IfcBoolean", true)});
}

std::vector<Case> cases() {
  return {
      {"a value of the checked instance itself", "CP2Dor3D",
       [](Builder& b) {
         // Declared outside the step because the damage comes after the check and needs the
         // instance again. The other cases do the same.
         Entity p;
         b.step([&] { p = pt(b.file(), {0, 0, 0}); });
         // One coordinate is left, where the rule wants two or three.
         p.set("Coordinates", coordinates({1}));
       }},
      {"a required value of it unset", "Location is required but unset",
       [](Builder& b) {
         Entity a;
         b.step([&] { a = placement(b.file(), pt(b.file(), {0, 0, 0}), nullptr, nullptr); });
         a.set("Location", Attr());
       }},
      {"a point it refers to, checked with it", "LocationIs3D",
       [](Builder& b) {
         Entity p;
         b.step([&] {
           p = pt(b.file(), {0, 0, 0});
           placement(b.file(), p, nullptr, nullptr);
         });
         // The placement itself is never touched, yet its own rule now fails because its location
         // has become 2D. Having been found valid must not hide it from a change in what it refers
         // to.
         p.set("Coordinates", coordinates({1, 2}));
       }},
      {"a point it refers to, never checked", "LocationIs3D",
       [](Builder& b) {
         // The same damage, but this point lies outside every checked range: only the placement
         // that refers to it was checked.
         const Entity p = pt(b.file(), {0, 0, 0});
         b.step([&] { placement(b.file(), p, nullptr, nullptr); });
         p.set("Coordinates", coordinates({1, 2}));
       }},
      {"directions it reads through two references", "AxisToRefDirPosition",
       [](Builder& b) {
         Entity x;
         b.step([&] {
           x = dir(b.file(), {1, 0, 0});
           placement(b.file(), pt(b.file(), {0, 0, 0}), dir(b.file(), {0, 0, 1}), x);
         });
         // The axis is (0, 0, 1), so (0, 0, 2) makes the reference direction parallel to it, and
         // the two no longer fix a plane. Its length alone would be no problem.
         x.set("DirectionRatios", coordinates({0, 0, 2}));
       }},
      {"the profile a checked extrusion sweeps", "SweptAreaType",
       [](Builder& b) {
         Entity profile;
         b.step([&] {
           profile =
               b.file().create("IfcRectangleProfileDef", {"AREA", nullptr, nullptr, 300.0, 600.0});
           extrusion(b.file(), profile);
         });
         profile.set("ProfileType", Attr::enumeration("CURVE"));
       }},
      {"a placement chain closed into a cycle", "NoPlacementCycle",
       [](Builder& b) {
         File& f = b.file();
         Entity first;
         b.step([&] {
           first = f.create("IfcLocalPlacement",
                            {nullptr, placement(f, pt(f, {0, 0, 0}), nullptr, nullptr)});
           Entity p = first;
           for (int k = 0; k < 4; ++k)
             p = f.create("IfcLocalPlacement",
                          {p, placement(f, pt(f, {0, 0, 0}), nullptr, nullptr)});
         });
         const Entity last = f.create("IfcLocalPlacement",
                                      {nullptr, placement(f, pt(f, {0, 0, 0}), nullptr, nullptr)});
         // Two sets close the loop: the first placement now hangs from last, and last from the end
         // of the chain. Building last added a point, an axis placement and itself, so size() - 4
         // is the instance just before those three, the last of the five chained placements.
         first.set("PlacementRelTo", last);
         last.set("PlacementRelTo", f.at(f.size() - 4));
       }},
      // The chains of placements checked before are not walked again from where they start,
      // but a chain too deep walked into them from its far end must find what walking them in
      // file order finds.
      {"a chain walked into checked placements from its deep end", "PlacementDepth",
       [](Builder& b) {
         File& f = b.file();
         const auto local = [&](const Attr& relativeTo) {
           return f.create("IfcLocalPlacement",
                           {relativeTo, placement(f, pt(f, {0, 0, 0}), nullptr, nullptr)});
         };
         Entity p;
         // Five steps of eight make 40 checked placements, each relative to the one before, also
         // across steps. Only the very first has no parent.
         for (int step = 0; step < 5; ++step)
           b.step([&] {
             for (int k = 0; k < 8; ++k) p = local(step == 0 && k == 0 ? Attr() : Attr(p));
           });
         const Entity top = local(nullptr);  // before the chain it is made to lead into
         for (int k = 0; k < 30; ++k) p = local(p);
         // The chain now runs from top through 30 placements never checked into the 40 checked
         // ones, 71 in all. Since top stands before the 30 in the file, a walk in file order meets
         // the deep end first.
         top.set("PlacementRelTo", p);
       }},
      {"the shape of a checked product without a placement", "PlacementForShapeRepresentation",
       [](Builder& b) {
         File& f = b.file();
         const Entity ctx = f.create(
             "IfcGeometricRepresentationContext",
             {nullptr, "Model", 3, 1e-5, placement(f, pt(f, {0, 0, 0}), nullptr, nullptr)});
         Entity pds;
         b.step([&] {
           // A topology alone needs no placement.
           const Entity vertex = f.create("IfcVertexPoint", {pt(f, {0, 0, 0})});
           const Entity topology = f.create("IfcTopologyRepresentation",
                                            {ctx, "Reference", "Vertex", std::vector{vertex}});
           pds = f.create("IfcProductDefinitionShape",
                          {nullptr, nullptr, std::vector<Entity>{topology}});
           product(f, 1, nullptr, pds);
         });
         const Entity rep = f.create("IfcShapeRepresentation",
                                     {ctx, "Body", "SweptSolid",
                                      std::vector<Entity>{extrusion(
                                          f, f.create("IfcRectangleProfileDef",
                                                      {"AREA", nullptr, nullptr, 300.0, 600.0}))}});
         // The product was valid without a placement while its shape held only a topology. The new
         // shape representation makes one necessary, two references away from the instance that
         // was changed.
         pds.set("Representations", std::vector<Entity>{rep});
       }},
      {"the names of a checked set's properties", "appears twice in HasProperties",
       [](Builder& b) {
         File& f = b.file();
         Entity second;
         b.step([&] {
           const Entity first = property(f, "LoadBearing");
           second = property(f, "IsExternal");
           f.create("IfcPropertySet",
                    {gid(1), nullptr, "Pset", nullptr, std::vector<Entity>{first, second}});
         });
         // The duplicate shows only in the set that holds both properties, so the set has to be
         // looked at again when one of them is renamed.
         second.set("Name", "LoadBearing");
       }},
      {"the name of a set defining a checked object", "UniquePropertySetNames",
       [](Builder& b) {
         File& f = b.file();
         Entity other;
         b.step([&] {
           const Entity object = product(f, 1, nullptr, nullptr);
           const Entity one = f.create("IfcPropertySet", {gid(2), nullptr, "A", nullptr,
                                                          std::vector<Entity>{property(f, "X")}});
           other = f.create("IfcPropertySet",
                            {gid(3), nullptr, "B", nullptr, std::vector<Entity>{property(f, "X")}});
           // Each set gets its own relation to the same object, with ids 4 and 5 to keep all
           // GlobalIds distinct.
           for (const Entity s : {one, other})
             f.create("IfcRelDefinesByProperties", {gid(s == one ? 4 : 5), nullptr, nullptr,
                                                    nullptr, std::vector<Entity>{object}, s});
         });
         // The object does not refer to its sets; the relations refer to both. The rule on the
         // object is thus broken by a change it can only be reached from backwards. The two
         // properties named X are no problem, as they are in different sets.
         other.set("Name", "A");
       }},
      {"a GlobalId given that another holds", "is used by another instance",
       [](Builder& b) {
         File& f = b.file();
         Entity second;
         b.step([&] {
           product(f, 1, nullptr, nullptr);
           second = product(f, 2, nullptr, nullptr);
         });
         f.set_global_id(second.index(), gid(1));
       }},
      {"a GlobalId given of other characters", "is not an IFC GlobalId",
       [](Builder& b) {
         Entity p;
         b.step([&] { p = product(b.file(), 1, nullptr, nullptr); });
         // The length of 22 is right, but '!' is not among the characters a GlobalId may use.
         b.file().set_global_id(p.index(), "!!!!!!!!!!!!!!!!!!!!!!");
       }},
      {"a GlobalId given of 22 bytes but fewer characters", "where its type holds exactly 22",
       [](Builder& b) {
         Entity p;
         b.step([&] { p = product(b.file(), 1, nullptr, nullptr); });
         // Eleven characters of two bytes each: counted in bytes the length of 22 would pass, so
         // the check has to count characters.
         b.file().set_global_id(p.index(),
                                "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
       }},
      {"a property's name given as if a GlobalId", "appears twice in HasProperties",
       [](Builder& b) {
         File& f = b.file();
         const std::string name(22, 'A');
         Entity second;
         b.step([&] {
           const Entity first = property(f, name.c_str());
           second = property(f, "IsExternal");
           f.create("IfcPropertySet",
                    {gid(1), nullptr, "Pset", nullptr, std::vector<Entity>{first, second}});
         });
         // The first attribute of this entity is its Name and not a GlobalId, so the call renames
         // the property. It then has the same name as the first one in the set.
         f.set_global_id(second.index(), name);
       }},
      {"a range that failed its check", "MagnitudeGreaterZero",
       [](Builder& b) { b.step([&] {
                          dir(b.file(), {0, 0, 0});
                        }); }},
      {"an instance in the place of one rolled back", "is required but unset",
       [](Builder& b) {
         File& f = b.file();
         File::Mark inner;
         b.step([&] {
           pt(f, {0, 0, 0});
           inner = f.mark();
           pt(f, {1, 0, 0});
         });
         // Takes away the second point but keeps the first, which was made before the mark. The
         // direction created next gets the freed index, so whatever was noted about the point
         // there must not count for it; its required ratios are unset.
         f.rollback(inner);
         f.create("IfcDirection");  // where the second point was, never checked nor set
       }},
      {"a copy of a range that failed", "MagnitudeGreaterZero",
       [](Builder& b) {
         File& f = b.file();
         const std::size_t from = f.size();
         b.step([&] { dir(f, {0, 0, 0}); });
         // Taken after the step, so from and to enclose the one failed direction, and the copy is
         // made in a step of its own.
         const std::size_t to = f.size();
         // Checked through its original, so its range passes: it must still be reported.
         b.step([&] { f.append_copy(from, to, {}, std::string_view()); });
       }},
  };
}

TEST(ValidateChecked, DamageAfterACheckIsReportedAsWithoutIt) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    File checked, unchecked;
    {
      Builder b(checked, true);
      c.build(b);
    }
    {
      Builder b(unchecked, false);
      c.build(b);
    }
    const std::vector<std::string> problems = validate(checked);
    // The whole lists must agree in content and order, not just in the expected problem.
    EXPECT_EQ(problems, validate(unchecked));
    std::size_t found = 0;
    for (const std::string& p : problems) found += p.find(c.reported) != std::string::npos;
    // Two builds that both miss the damage would still agree, so it must be found at least once.
    EXPECT_GE(found, 1u) << c.reported;
  }
}

}  // namespace
}  // namespace structifc::ifc
