/*
 * Builds the JSON Schema text of the model as one ordered JSON tree and prints it. Field rules
 * come from the record tables: a field's kind, range and default turn into keywords, and a table
 * yields a positional and a named definition, joined under one record name. The site, material,
 * slab, floor and storey definitions are written out by hand and reach the shared ones through
 * "$defs" references. Those references are plain strings that nothing here resolves, so a
 * definition's name must be spelt the same where it is stored and where it is used.
 */
#include "export/model_schema.hpp"

#include <nlohmann/json.hpp>

#include "core/record_tables.hpp"
#include "export/record_docs.hpp"

namespace structifc {
namespace {

using json = nlohmann::ordered_json;

// parseNumber's text form: blanks around it, one sign, digits with an optional point and
// exponent.
constexpr const char* kNumber = R"(\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*)";

std::string ref(std::string_view def) {
  return "#/$defs/" + std::string(def);
}

// The doubled braces matter: nlohmann takes a list of pairs that each begin with a string for an
// object, while a single pair of braces would give the array ["$ref", "..."].
json refTo(std::string_view def) {
  return {{"$ref", ref(def)}};
}

json kindDefs() {
  // A std::string, so that the + chains below join text; two const char* operands would not
  // compile.
  const std::string n = kNumber;
  json defs;
  defs["identifier"] = {{"description", "a number or a text"},
                        {"type", json::array({"number", "string"})}};
  // Schema patterns match anywhere in a text unless anchored, hence ^ and $. "1,300,600" passes as
  // one number and two comma-number groups, and "1" passes alone; "1,300," and the empty text
  // fail.
  defs["sectionString"] = {
      {"description", "the section type code, then the dimensions, comma-separated: \"1,300,600\""},
      {"type", "string"},
      {"pattern", "^" + n + "(," + n + ")*$"}};
  // Unlike a section string, the list must end in a comma: parseNumberList cuts off the last
  // character before it splits the rest. "0,6000," passes and "0,6000" does not. Each alternative
  // carries its own anchors, since | binds more loosely than they do.
  defs["numberList"] = {
      {"description", "numbers, each followed by a comma: \"0,6000,6000,0,\"; or empty"},
      {"type", "string"},
      {"pattern", "^$|^" + n + "(," + n + ")*,$"}};
  defs["gridIds"] = {
      {"description", "grid identifiers: one text (\"X1Y1;X2Y1;\") or a list of texts"},
      {"anyOf",
       json::array({{{"type", "string"}}, {{"type", "array"}, {"items", {{"type", "string"}}}}})}};
  return defs;
}

// The values a field takes. A number that the named form leaves null (an arc's centre on a
// straight member) may be null positionally too; the arc rule below asks for the number.
json kindSchema(const FieldSpec& f, bool strict) {
  // strict changes the result only for a Number whose default is Null: "number or null" becomes
  // "number". fieldSchema asks for the lenient form, the arc rules of positional and named for the
  // strict one.
  switch (f.kind) {
    case FieldKind::Number:
      if (!strict && f.fallback == FieldDefault::Null)
        return {{"type", json::array({"number", "null"})}};
      return {{"type", "number"}};
    case FieldKind::Identifier: return refTo("identifier");
    case FieldKind::Text: return {{"type", "string"}};
    case FieldKind::SectionString: return refTo("sectionString");
    case FieldKind::NumberList: return refTo("numberList");
    case FieldKind::GridIds: return refTo("gridIds");
    case FieldKind::Any: return json::object();
  }
  // Reached only by a value outside the cases above. The empty schema accepts everything, so a new
  // FieldKind without its own case would go unchecked.
  return json::object();
}

// The range as keywords that bind numbers only: text (an identifier's) and null pass them.
void addRange(json& s, const FieldRange& r) {
  // Without bounds nothing is added, not even for the whole and zero flags.
  if (!r.bounded()) return;
  json in = {{"minimum", r.min}, {"maximum", r.max}};
  // multipleOf rather than the type "integer", which would turn away the texts and nulls that the
  // field's kind allows.
  if (r.whole) in["multipleOf"] = 1;
  // With zero set, 0 is allowed beside the range: for 50 to 400, 0 and 50 pass and 10 fails. Null
  // or text still passes through the second branch. Writing anyOf overwrites nothing, because
  // kindSchema returns none at its top level; the one of gridIds sits behind a reference.
  if (r.zero)
    s["anyOf"] = json::array({{{"const", 0}}, in});
  else
    s.update(in);
}

json fieldSchema(const FieldSpec& f, bool positional) {
  json s = kindSchema(f, false);
  // The kind may be a bare $ref; draft 2020-12 applies keywords that stand beside a $ref, so the
  // range and the description count there too.
  addRange(s, f.range);
  const std::string head =
      positional ? "field " + std::to_string(f.index) + ", " + std::string(f.name) + ": " : "";
  s["description"] = head + fieldDescription(f);
  // Only the named form can leave out a field in the middle, so only it states a default. The
  // keyword informs editors; a validator fills nothing in.
  if (!positional && f.fallback != FieldDefault::Required) s["default"] = defaultValue(f.fallback);
  return s;
}

// Needs a table with an arc flag, as the pointer is followed unchecked. arcSize is a count, so the
// last arc field is at arcSize - 1.
std::string arcWord(const RecordTable& t) {
  return "when " + std::string(t.arcFlag->name) + " is below 0, the arc's fields up to " +
         std::string(t.fields[t.arcSize - 1].name) + " are needed";
}

json positional(const RecordTable& t) {
  json items = json::array();
  // prefixItems matches by place, so the table must list its fields in index order, or the index
  // quoted in a description would name another slot.
  for (const FieldSpec& f : t.fields) items.push_back(fieldSchema(f, true));
  json s = {{"title", std::string(t.title) + " (positional)"},
            {"description", "the fields in index order; at least " + std::to_string(t.minSize)},
            {"type", "array"},
            {"minItems", t.minSize},
            {"prefixItems", items}};
  if (t.arcFlag) {
    // The condition for an arc: "true" accepts anything in the slots before the flag, then the
    // flag must be a number below 0. With the flag at index 2 this is [true, true, {number below
    // 0}].
    json flag = json::array();
    for (std::size_t i = 0; i < t.arcFlag->index; ++i) flag.push_back(true);
    flag.push_back({{"type", "number"}, {"exclusiveMaximum", 0}});
    json arcItems = json::array();
    // The first minSize slots are already covered by the main prefixItems. With minSize 3 and
    // arcSize 5, slots 3 and 4 get the strict kind, so a null there fails on an arc.
    for (std::size_t i = 0; i < t.arcSize; ++i)
      arcItems.push_back(i < t.minSize ? json(true) : kindSchema(t.fields[i], true));
    s["description"] = s["description"].get<std::string>() + "; " + arcWord(t);
    // minItems is needed here: prefixItems ignores absent slots, so a record too short to hold the
    // flag would otherwise meet the condition and be asked for the arc fields.
    s["if"] = {{"minItems", t.arcFlag->index + 1}, {"prefixItems", flag}};
    s["then"] = {{"minItems", t.arcSize}, {"prefixItems", arcItems}};
  }
  return s;
}

json named(const RecordTable& t) {
  json props = json::object();
  json required = json::array();
  for (const FieldSpec& f : t.fields) {
    props[std::string(f.name)] = fieldSchema(f, false);
    if (f.fallback == FieldDefault::Required) required.push_back(f.name);
  }
  // Must be among the properties, since additionalProperties false refuses every name not listed
  // there.
  if (t.idField) props["guid"] = refTo("guid");
  json s = {{"title", std::string(t.title) + " (named)"},
            {"description", "the fields by name; a field left out takes its default"},
            {"type", "object"},
            {"properties", props},
            {"required", required},
            {"additionalProperties", false}};
  if (t.arcFlag) {
    json arcProps = json::object(), arcRequired = json::array();
    // Fields from minSize up to arcSize become required on an arc: with 9 and 12, those at 9, 10
    // and 11. Their strict kinds also refuse an explicit null.
    for (std::size_t i = t.minSize; i < t.arcSize; ++i) {
      arcProps[std::string(t.fields[i].name)] = kindSchema(t.fields[i], true);
      arcRequired.push_back(t.fields[i].name);
    }
    s["description"] = s["description"].get<std::string>() + "; " + arcWord(t);
    // "required" keeps a record without the flag out of the arc rule, because "properties" alone
    // passes when the name is absent.
    s["if"] = {{"required", json::array({t.arcFlag->name})},
               {"properties",
                {{std::string(t.arcFlag->name), {{"type", "number"}, {"exclusiveMaximum", 0}}}}}};
    s["then"] = {{"required", arcRequired}, {"properties", arcProps}};
  }
  return s;
}

// The name under which modelSchemaJson stores the union of both forms; a table used through it
// must therefore be in tables::kAll.
std::string recordDef(const RecordTable& t) {
  return std::string(t.key) + "Record";
}

json recordList(const RecordTable& t) {
  return {{"type", "array"}, {"items", refTo(recordDef(t))}};
}

// Both bounds are inclusive.
json numberIn(double lo, double hi, const char* what) {
  return {{"description", what}, {"type", "number"}, {"minimum", lo}, {"maximum", hi}};
}

json siteDef() {
  const json crs = {
      {"description", "the map conversion from the project's axes to a projected system"},
      {"type", "object"},
      {"properties",
       {{"name",
         {{"description", "the map system, such as \"EPSG:25833\""},
          {"type", "string"},
          {"minLength", 1}}},
        {"eastings", numberIn(-1e9, 1e9, "easting of the project origin, in metres; default 0")},
        {"northings", numberIn(-1e9, 1e9, "northing of the project origin, in metres; default 0")},
        {"orthogonalHeight",
         numberIn(-1e5, 1e5, "height of the project origin, in metres; default 0")},
        {"xAxisRotation",
         numberIn(-360, 360,
                  "turn of the project's x axis from the map's easting axis, in degrees, "
                  "counter-clockwise; default 0")}}},
      {"required", json::array({"name"})},
      {"additionalProperties", false}};
  // dependentRequired makes latitude and longitude come together: either one alone fails, while a
  // site with neither passes.
  return {{"description", "where the building stands (optional georeferencing)"},
          {"type", "object"},
          {"properties",
           {{"latitude", numberIn(-90, 90, "decimal degrees, north positive")},
            {"longitude", numberIn(-180, 180, "decimal degrees, east positive")},
            {"elevation", numberIn(-1e5, 1e5, "height of the site above the datum, in metres")},
            {"crs", crs}}},
          {"dependentRequired",
           {{"latitude", json::array({"longitude"})}, {"longitude", json::array({"latitude"})}}},
          {"additionalProperties", false}};
}

json materialDef() {
  // Density may be left out, but a given one must be above 0.
  return {
      {"description", "a material: the members whose materialCode is its key are made of it"},
      {"type", "object"},
      {"properties",
       {{"name",
         {{"description", "the IFC material's name"}, {"type", "string"}, {"minLength", 1}}},
        {"category",
         {{"description",
           "what it is; the steel part of a composite section takes the first "
           "material of category steel"},
          {"enum", json::array({"concrete", "steel", "timber", "masonry", "aluminium", "other"})}}},
        {"density",
         {{"description", "kg/m3"},
          {"type", "number"},
          {"exclusiveMinimum", 0},
          {"maximum", 1e5}}}}},
      {"required", json::array({"name", "category"})},
      {"additionalProperties", false}};
}

json slabEntryDef() {
  // No upper count is set because a grid node has three numbers and an arc point two. The extent
  // binds every number of the point, dz included.
  const json point = {
      {"type", "array"},
      {"minItems", 2},
      {"items", {{"type", "number"}, {"minimum", -kModelExtent}, {"maximum", kModelExtent}}}};
  const json piece = {
      {"description",
       "two grid nodes [x, y, dz] (a straight edge), or three points [x, y] (an arc: centre, "
       "start, end)"},
      {"type", "array"},
      {"minItems", 2},
      {"maxItems", 3},
      {"items", point}};
  return {{"description", "a floor slab panel"},
          {"type", "object"},
          {"properties",
           {{"record", refTo(recordDef(tables::slab))},
            {"cords",
             {{"description", "the panel's outline pieces; an arc piece makes a curved panel"},
              {"type", "array"},
              {"items", piece}}},
            {"adjBeams",
             {{"description", "the beams along the panel's edges"},
              {"type", "array"},
              {"items", refTo(recordDef(tables::adjBeam))}}},
            {"props", recordList(tables::slabProp)},
            {"holes", recordList(tables::slabHole)}}},
          {"required", json::array({"record"})},
          {"additionalProperties", false}};
}

json standardFloorDef() {
  // Holds when the list is there and has an entry. "required" is needed because "properties"
  // passes on an absent key, and minItems because an empty list calls for no thickness. So
  // "slabs": [] asks for nothing, while a single cantilever slab makes slabThickness required.
  const auto nonEmpty = [](const char* key) {
    return json{{"required", json::array({key})}, {"properties", {{key, {{"minItems", 1}}}}}};
  };
  return {{"description", "a floor plan that storeys repeat"},
          {"type", "object"},
          {"properties",
           {{"id",
             {{"description", "the identifier storeys name it by; unique"},
              {"$ref", ref("identifier")}}},
            {"record", refTo(recordDef(tables::floor))},
            {"slabThickness",
             {{"description",
               "thickness of the floor's slabs (thickness code 9999) [length "
               "(lengthUnit)]; required when the floor has slabs or cantilever "
               "slabs"},
              {"type", "number"},
              {"minimum", kMinSize},
              {"maximum", kMaxThickness}}},
            {"beams", recordList(tables::beam)},
            {"subBeams", recordList(tables::subBeam)},
            {"columns", recordList(tables::column)},
            {"braces", recordList(tables::brace)},
            {"walls", recordList(tables::wall)},
            {"wallHoles",
             {{"description",
               "the openings of each wall, by the wall's identifier in text form "
               "(exactly one wall of the floor must have it)"},
              {"type", "object"},
              {"additionalProperties", recordList(tables::wallHole)}}},
            {"slabs", {{"type", "array"}, {"items", refTo("slabEntry")}}},
            {"cantiSlabs", recordList(tables::cantiSlab)}}},
          {"required", json::array({"id", "record"})},
          {"additionalProperties", false},
          {"if", {{"anyOf", json::array({nonEmpty("slabs"), nonEmpty("cantiSlabs")})}}},
          {"then", {{"required", json::array({"slabThickness"})}}}};
}

json storeyDef() {
  return {{"description", "one storey of the building, a copy of a standard floor"},
          {"type", "object"},
          {"properties",
           {{"name",
             {{"description", "the storey's name; default F1, F2, ... by position"},
              {"type", "string"}}},
            {"standardFloor",
             {{"description", "the id of its standard floor"}, {"$ref", ref("identifier")}}},
            {"elevation",
             {{"description",
               "level of the storey's base [length (lengthUnit)]; default the storey below's "
               "elevation plus its storey height (0 for the first)"},
              {"type", "number"},
              {"minimum", -kModelExtent},
              {"maximum", kModelExtent}}}}},
          {"required", json::array({"standardFloor"})},
          {"additionalProperties", false}};
}

}  // namespace

std::string modelSchemaJson() {
  json defs = kindDefs();
  // The record name offers both forms through anyOf; one is an array and the other an object, so a
  // value can fit only one. Table keys must be unique, or a later table would overwrite the
  // definitions of an earlier one.
  for (const RecordTable* t : tables::kAll) {
    const std::string key(t->key);
    defs[recordDef(*t)] = {
        {"title", t->title},
        {"description", std::string(t->title) + ": a list of fields by position, or an object "
                                                "of fields by name"},
        {"anyOf", json::array({refTo(key + "Positional"), refTo(key + "Named")})}};
    defs[key + "Positional"] = positional(*t);
    defs[key + "Named"] = named(*t);
  }
  // A GlobalId holds 128 bits in 22 characters of 6 bits, 132 in all, so the first character
  // carries only 2 bits and stays within 0 to 3. In the UUID form each dash is optional by itself.
  defs["guid"] = {
      {"description",
       "a GlobalId: 22 characters of the IFC alphabet, or a UUID (32 hexadecimal digits, "
       "dashes allowed)"},
      {"type", "string"},
      {"pattern",
       "^[0-3][0-9A-Za-z_$]{21}$|^[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?"
       "[0-9a-fA-F]{12}$"}};
  defs["site"] = siteDef();
  defs["material"] = materialDef();
  defs["slabEntry"] = slabEntryDef();
  defs["standardFloor"] = standardFloorDef();
  defs["storey"] = storeyDef();

  const json project = {
      {"type", "object"},
      {"properties",
       {{"name", {{"description", "the project's name; default \"Project\""}, {"type", "string"}}},
        {"lengthUnit",
         {{"description", "the unit of every length in the model; default mm"},
          {"enum", json::array({"mm", "m"})}}},
        {"guid", refTo("guid")}}},
      {"additionalProperties", false}};
  // The definitions go in last, once defs is complete, as the braces copy it. ordered_json keeps
  // the insertion order, so the printed text follows the order written here and that of the
  // tables.
  const json schema = {
      {"$schema", "https://json-schema.org/draft/2020-12/schema"},
      {"title", "structifc building model"},
      {"description", "standard floors of structural members, and the storeys that repeat them"},
      {"type", "object"},
      {"properties",
       {{"project", project},
        {"site", refTo("site")},
        {"materials",
         {{"description",
           "the materials by code (the text form of the members' materialCode); "
           "without it, 5 is Steel and every other code Concrete"},
          {"type", "object"},
          {"additionalProperties", refTo("material")}}},
        {"standardFloors", {{"type", "array"}, {"items", refTo("standardFloor")}}},
        {"storeys", {{"type", "array"}, {"minItems", 1}, {"items", refTo("storey")}}}}},
      {"required", json::array({"standardFloors", "storeys"})},
      {"additionalProperties", false},
      {"$defs", defs}};
  return schema.dump(2) + "\n";
}

}  // namespace structifc
