#pragma once
// The model's materials: what each material code of the records stands for.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.hpp"

namespace structifc {

enum class MaterialCategory { Concrete, Steel, Timber, Masonry, Aluminium, Other };

/// "concrete", "steel", ...; the words of the model file and of IfcMaterial.Category.
std::string_view categoryWord(MaterialCategory c);
/// The category of a word; empty for an unknown word.
std::optional<MaterialCategory> categoryOf(std::string_view word);

struct Material {
  std::string name;
  MaterialCategory category = MaterialCategory::Other;
  std::optional<double> density;  // kg/m3
  bool operator==(const Material&) const = default;
};

class MaterialTable {
 public:
  /// The table that applies when the model has none: "1" Concrete, "5" Steel, and any other
  /// code Concrete (the codes `structifc synth` writes).
  static const MaterialTable& defaults();
  /// The model's own table: a code missing from it is an error.
  explicit MaterialTable(std::map<std::string, Material> byCode);

  bool given() const { return given_; }
  const std::map<std::string, Material>& byCode() const { return byCode_; }

  /// The material of a record's code (its text form); Error naming the code when the model's
  /// own table lacks it.
  const Material& of(const Value& code) const;
  /// The first material of the category, in the order of the codes (numerically where both
  /// codes are numbers), else the default of that name ("Steel", "Concrete").
  const Material& steel() const { return steel_; }
  const Material& concrete() const { return concrete_; }

 private:
  MaterialTable() = default;
  const Material& first(MaterialCategory c, const Material& fallback) const;

  std::map<std::string, Material> byCode_;
  bool given_ = false;
  Material steel_, concrete_;
};

}  // namespace structifc
