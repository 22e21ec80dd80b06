/*
 * Lays out, as compile-time data, where each value of a building record sits, which kind and range
 * it takes, and what the named form puts there when it is left out. Each record kind has an array
 * of field rows, followed by a RecordTable that views the array and may point into it for the
 * identifier and the arc flag. Rows must stay in index order, since the index is the position in a
 * positional record and those pointers go by array position. The same name can sit at different
 * indices in different tables, so look fields up by name. kAll then gathers the tables in one
 * fixed order.
 */
#pragma once
// The record tables of the building model: one per record kind, every field of it. A field
// is named in code as `tables::beam["x1"]`, checked when compiling.

#include <array>

#include "core/measure.hpp"
#include "core/record_table.hpp"

namespace structifc::tables {

using K = FieldKind;
using D = FieldDefault;
using R = FieldRange;

// The ranges of the number fields, in the model's length unit (see core/measure.hpp).
/// Plan coordinates, levels and offsets: within the building's extent.
inline constexpr R kPlace{-kModelExtent, kModelExtent};
/// Which side or which kind, by the sign: any number a building's extent could hold.
inline constexpr R kSign{-kModelExtent, kModelExtent};
/// Spans along a member or a host: openings, projections.
inline constexpr R kSpan{kMinSize, kModelExtent};
/// A span, or 0 for the code of its own the field's meaning gives.
inline constexpr R kSpanOrZero{kMinSize, kModelExtent, false, true};
/// Thicknesses: a wall's width.
inline constexpr R kThickness{kMinSize, kMaxThickness};
/// A thickness, or 0 for the code of its own the field's meaning gives (9999 lies within).
inline constexpr R kThicknessCode{kMinSize, kMaxThickness, false, true};
// Both ends are included and fractions are allowed: -360, 22.5 and 360 hold, 360.5 does not.
inline constexpr R kAngle{-kMaxAngle, kMaxAngle};
/// Section type and material codes: whole numbers.
inline constexpr R kCode{0, kMaxCode, true};

// Shared by the tables whose first field is a tag. It views a string literal, which lives as long
// as the program, so the rows can keep the view without owning any text.
inline constexpr std::string_view kTagMeaning =
    "free for the model's own use (a serial number, a type tag); not read";

// The third item of a row picks the FieldSpec constructor: a range such as kPlace makes a Number
// field, while a kind such as K::Any stands for itself and has no range unless one follows it. The
// height has no fallback, so the named form must give it.
inline constexpr FieldSpec kFloorFields[] = {
    {0, "tag", K::Any, "", kTagMeaning, false, D::Null},
    {1, "height", kPlace, "length",
     "storey height: the distance from the storey's base level (z = 0) to its top, where the "
     "beams and the slabs of the floor lie"},
};
// The closing 2 is minSize: a positional record must reach index 1, the height. idField stays null
// because the only other field is the unread tag.
inline constexpr RecordTable floor{"standardFloor", "standard floor", "Standard floor record",
                                   kFloorFields, 2};

// The top of an end is the storey height plus hDiff plus zDiff: with a storey of 3000, hDiff1 =
// -200 and zDiff1 = 50, end 1 tops out at 2850. For a beam from (0, 0) to (6000, 0), an
// eccentricity of 100 moves the axis to y = 100, the left side. Only the sign of arcFlag counts,
// so -1 and -500 mean the same. A centre left out becomes null, which keeps it distinct from a
// centre at the origin.
inline constexpr FieldSpec kBeamFields[] = {
    {0, "tag", K::Any, "", kTagMeaning, false, D::Null},
    {1, "id", K::Identifier, "", "beam identifier, written into the element's name (Beam_7)"},
    {2, "eccentricity", kPlace, "length",
     "sideways shift of the beam's axis from the line end 1 -> end 2, positive to the left "
     "looking from end 1 to end 2 (arc beams: radial, positive outward)",
     true, D::Zero},
    {3, "joint1", K::Identifier, "",
     "joint at end 1: beams that share a joint identifier meet there, and their ends are "
     "trimmed or extended against each other; a wall's beams are found at its joints too"},
    {4, "joint2", K::Identifier, "", "joint at end 2"},
    {5, "x1", kPlace, "length", "plan x of end 1"},
    {6, "y1", kPlace, "length", "plan y of end 1"},
    {7, "x2", kPlace, "length", "plan x of end 2"},
    {8, "y2", kPlace, "length", "plan y of end 2"},
    {9, "sectionString", K::SectionString, "",
     "section: its type code, then its dimensions (see Section strings); the first field must "
     "equal sectionType"},
    {10, "materialCode", K::Identifier, kCode, "code",
     "material: a key of the materials table; 10 marks a beam that is not exported"},
    {11, "sectionType", kCode, "code", "section type code (see Section strings)"},
    {12, "hDiff1", kPlace, "length",
     "vertical offset of the top of end 1 from the storey height, positive up", true, D::Zero},
    {13, "hDiff2", kPlace, "length",
     "vertical offset of the top of end 2 from the storey height, positive up", true, D::Zero},
    {14, "zDiff1", kPlace, "length",
     "second vertical offset of the top of end 1, added to hDiff1, positive up", true, D::Zero},
    {15, "zDiff2", kPlace, "length",
     "second vertical offset of the top of end 2, added to hDiff2, positive up", true, D::Zero},
    {16, "arcFlag", kSign, "",
     "a value below 0 makes an arc beam from end 1 to end 2 about the centre (x0, y0); any "
     "other value a straight beam",
     true, D::Zero},
    {17, "x0", kPlace, "length", "plan x of the arc's centre (arc beams only)", true, D::Null},
    {18, "y0", kPlace, "length", "plan y of the arc's centre (arc beams only)", true, D::Null},
};
// A straight beam may stop after 17 fields, as index 16 is the arcFlag that decides the rest. An
// arcFlag below 0 raises the need to 19, which takes in x0 and y0 at 17 and 18. Inserting a row
// before the flag means moving the pointers and both sizes with it.
inline constexpr RecordTable beam{"beam", "beam",          "Beam",           kBeamFields,
                                  17,     &kBeamFields[1], &kBeamFields[16], 19};

// Each end's height offset follows its own coordinates here, so x2 is at index 5, where a main
// beam has x1. There are no joints, no sideways shift and no second vertical offset: the top of an
// end is the storey height plus its hDiff alone.
inline constexpr FieldSpec kSubBeamFields[] = {
    {0, "tag", K::Any, "", kTagMeaning, false, D::Null},
    {1, "id", K::Identifier, "",
     "secondary beam identifier, written into the element's name (SubBeam_7)"},
    {2, "x1", kPlace, "length", "plan x of end 1"},
    {3, "y1", kPlace, "length", "plan y of end 1"},
    {4, "hDiff1", kPlace, "length",
     "vertical offset of the top of end 1 from the storey height, positive up", true, D::Zero},
    {5, "x2", kPlace, "length", "plan x of end 2"},
    {6, "y2", kPlace, "length", "plan y of end 2"},
    {7, "hDiff2", kPlace, "length",
     "vertical offset of the top of end 2 from the storey height, positive up", true, D::Zero},
    {8, "reserved8", K::Any, "", "not read", false, D::Null},
    {9, "reserved9", K::Any, "", "not read", false, D::Null},
    {10, "sectionString", K::SectionString, "",
     "section: its type code, then its dimensions; the first field must equal sectionType"},
    {11, "materialCode", K::Identifier, kCode, "code", "material: a key of the materials table"},
    {12, "sectionType", kCode, "code", "section type code (see Section strings)"},
};
// All 13 fields are needed, since the last one, sectionType, is read and must match the first
// number of sectionString. With no arc flag given, arcFlag stays null and arcSize 0.
inline constexpr RecordTable subBeam{"subBeam", "secondary beam",  "Secondary beam", kSubBeamFields,
                                     13,        &kSubBeamFields[1]};

// The shifts follow the turned section, not the global axes: at rotation 90, an eccentricityX of
// 100 moves the axis by 100 along global y. The base is measured from the storey's base level and
// the top from the storey height, so with a storey of 3000, hDiffB = 200 and hDiff = -100 the
// column runs from 200 to 2900. The section type comes before the material here, the reverse of
// the beams.
inline constexpr FieldSpec kColumnFields[] = {
    {0, "tag", K::Any, "", kTagMeaning, false, D::Null},
    {1, "id", K::Identifier, "", "column identifier, written into the element's name (Column_7)"},
    {2, "eccentricityX", kPlace, "length",
     "shift of the column's axis from its node along the section's local x axis (the global x "
     "axis turned by rotation)",
     true, D::Zero},
    {3, "eccentricityY", kPlace, "length",
     "shift of the column's axis along the section's local y axis", true, D::Zero},
    {4, "reserved4", K::Any, "", "not read", false, D::Null},
    {5, "x", kPlace, "length", "plan x of the column's node"},
    {6, "y", kPlace, "length", "plan y of the column's node"},
    {7, "sectionString", K::SectionString, "",
     "section: its type code, then its dimensions; the first field must equal sectionType"},
    {8, "rotation", kAngle, "degree",
     "turn of the section about the vertical axis, counter-clockwise seen from above", true,
     D::Zero},
    {9, "hDiffB", kPlace, "length", "height of the column's base above the storey's base level",
     true, D::Zero},
    {10, "sectionType", kCode, "code", "section type code (see Section strings)"},
    {11, "materialCode", K::Identifier, kCode, "code", "material: a key of the materials table"},
    {12, "hDiff", kPlace, "length",
     "vertical offset of the column's top from the storey height, positive up", true, D::Zero},
};
// The 13 fields run through hDiff at index 12, so a positional record must write the top offset
// even when it is 0; the Zero fallback serves the named form only.
inline constexpr RecordTable column{"column",      "column", "Column",
                                    kColumnFields, 13,       &kColumnFields[1]};

// The end heights are codes: 1 is the storey height, so a height of exactly 1 cannot be given by
// hDiff alone. With a storey of 3000, hDiff1 = 0, hDiff2 = 1 and zDiff2 = -200, the ends lie at 0
// and 2800 when the end references differ, but at 0 and 3000 when they are equal. The references
// are of kind Any yet still read, because they are compared with each other. Unlike a column's,
// the eccentricities are along the global axes.
inline constexpr FieldSpec kBraceFields[] = {
    {0, "tag", K::Any, "", kTagMeaning, false, D::Null},
    {1, "id", K::Identifier, "", "brace identifier, written into the element's name (Brace_7)"},
    {2, "endReference1", K::Any, "",
     "reference of end 1, only compared with endReference2: when the two are equal, zDiff1 and "
     "zDiff2 are ignored"},
    {3, "endReference2", K::Any, "", "reference of end 2"},
    {4, "eccentricityX1", kPlace, "length", "plan x offset of end 1 (global axes)", true, D::Zero},
    {5, "eccentricityY1", kPlace, "length", "plan y offset of end 1 (global axes)", true, D::Zero},
    {6, "eccentricityX2", kPlace, "length", "plan x offset of end 2 (global axes)", true, D::Zero},
    {7, "eccentricityY2", kPlace, "length", "plan y offset of end 2 (global axes)", true, D::Zero},
    {8, "hDiff1", kPlace, "length",
     "height code of end 1: 1 stands for the storey height; any other value is the height of "
     "end 1 above the storey's base level"},
    {9, "hDiff2", kPlace, "length", "height code of end 2, the same rule"},
    {10, "rotation", kAngle, "degree",
     "turn of the section about the brace's axis (right-hand rule about end 1 -> end 2)", true,
     D::Zero},
    {11, "x1", kPlace, "length", "plan x of end 1"},
    {12, "y1", kPlace, "length", "plan y of end 1"},
    {13, "x2", kPlace, "length", "plan x of end 2"},
    {14, "y2", kPlace, "length", "plan y of end 2"},
    {15, "sectionString", K::SectionString, "",
     "section: its type code, then its dimensions; the first field must equal sectionType"},
    {16, "materialCode", K::Identifier, kCode, "code", "material: a key of the materials table"},
    {17, "sectionType", kCode, "code", "section type code (see Section strings)"},
    {18, "zDiff1", kPlace, "length",
     "vertical offset added to the height of end 1, positive up (ignored when the two end "
     "references are equal)",
     true, D::Zero},
    {19, "zDiff2", kPlace, "length",
     "vertical offset added to the height of end 2, positive up (ignored when the two end "
     "references are equal)",
     true, D::Zero},
};
// All 20 fields are needed, zDiff1 and zDiff2 included, even where equal end references make those
// two ignored.
inline constexpr RecordTable brace{"brace", "brace", "Brace", kBraceFields, 20, &kBraceFields[1]};

// The top of each end adds two offsets to the storey height, as for a beam, while hDiffB counts
// from the storey's base level: with a storey of 3000, hDiff1 = -300, zDiff1 = 100 and hDiffB =
// 200, the wall at end 1 runs from 200 to 2800. The width takes kThickness, which has no zero
// code, so 0 is out of range here although a slab's thicknessCode accepts it.
inline constexpr FieldSpec kWallFields[] = {
    {0, "tag", K::Any, "", kTagMeaning, false, D::Null},
    {1, "id", K::Identifier, "",
     "wall identifier, written into the element's name (Wall_7); the key of its wallHoles"},
    {2, "eccentricity", kPlace, "length",
     "sideways shift of the wall's body from the line end 1 -> end 2, positive to the left "
     "looking from end 1 to end 2 (arc walls: radial, positive outward)",
     true, D::Zero},
    {3, "reserved3", K::Any, "", "not read", false, D::Null},
    {4, "joint1", K::Identifier, "",
     "joint at end 1: walls and beams that share a joint identifier meet there, and wall ends "
     "are mitred or cut back against each other"},
    {5, "joint2", K::Identifier, "", "joint at end 2"},
    {6, "x1", kPlace, "length", "plan x of end 1 (arc walls: the arc's start)"},
    {7, "y1", kPlace, "length", "plan y of end 1"},
    {8, "x2", kPlace, "length", "plan x of end 2 (arc walls: the arc's end)"},
    {9, "y2", kPlace, "length", "plan y of end 2"},
    {10, "width", kThickness, "length", "wall thickness, across the wall"},
    {11, "wallKind", K::Any, "", "wall kind; not read", false, D::Null},
    {12, "materialCode", K::Identifier, kCode, "code", "material: a key of the materials table"},
    {13, "hDiff1", kPlace, "length",
     "vertical offset of the top of end 1 from the storey height, positive up", true, D::Zero},
    {14, "hDiff2", kPlace, "length",
     "vertical offset of the top of end 2 from the storey height, positive up", true, D::Zero},
    {15, "hDiffB", kPlace, "length", "height of the wall's bottom above the storey's base level",
     true, D::Zero},
    {16, "zDiff1", kPlace, "length",
     "second vertical offset of the top of end 1, added to hDiff1, positive up", true, D::Zero},
    {17, "zDiff2", kPlace, "length",
     "second vertical offset of the top of end 2, added to hDiff2, positive up", true, D::Zero},
    {18, "arcFlag", kSign, "",
     "a value below 0 makes an arc wall from end 1 to end 2 about the centre (x0, y0); any "
     "other value a straight wall",
     true, D::Zero},
    {19, "x0", kPlace, "length", "plan x of the arc's centre (arc walls only)", true, D::Null},
    {20, "y0", kPlace, "length", "plan y of the arc's centre (arc walls only)", true, D::Null},
};
// A straight wall needs 19 fields, up to the arcFlag at index 18; an arc wall needs 21, so that
// the centre at 19 and 20 is there. The id at index 1 labels the wall in messages and also ties
// its openings to it.
inline constexpr RecordTable wall{"wall", "wall",          "Wall",           kWallFields,
                                  19,     &kWallFields[1], &kWallFields[18], 21};

// The values 1, 0 and -1 of placement are codes, so a distance of exactly 1 cannot be given. On a
// wall 6000 long with an opening 900 wide, 1 starts it at 0, 0 at 2550 and -1 at 5100; 500 starts
// it at 500, and -500 ends it at 5500, so it starts at 4600. No field has a fallback, as 0 would
// already be a meaningful placement.
inline constexpr FieldSpec kWallHoleFields[] = {
    {0, "placement", kPlace, "length",
     "where the opening lies along the wall: 1 flush with end 1, 0 centred, -1 flush with "
     "end 2; another positive value is the distance of its start from end 1, another negative "
     "value the distance of its end before end 2"},
    {1, "hDiff", kPlace, "length",
     "height of the opening's bottom edge above the storey's base level (the datum of the "
     "wall's hDiffB)"},
    {2, "width", kSpan, "length", "opening width, along the wall (not the wall's thickness)"},
    {3, "height", kSpan, "length", "opening height"},
};
// An opening has no identifier of its own, so idField stays null; it belongs to the wall under
// whose id it is listed.
inline constexpr RecordTable wallHole{"wallHole", "wall hole", "Wall hole", kWallHoleFields, 4};

// The three lists run in parallel, one entry per outline vertex. The closing comma matters: the
// last character is dropped unread, so "0,6000,6000,0" would lose its final 0. Here kPlace bounds
// the numbers inside the lists. A thicknessCode of 0 passes only through the range's zero flag,
// while 9999 is an ordinary value within the range and so cannot also mean a real thickness of
// 9999.
inline constexpr FieldSpec kSlabFields[] = {
    {0, "tag", K::Any, "", kTagMeaning, false, D::Null},
    {1, "vx", K::NumberList, kPlace, "length",
     "plan x of every outline vertex, in outline order, each followed by a comma: "
     "\"0,6000,6000,0,\" (the last character closes the list and is not read)"},
    {2, "vy", K::NumberList, kPlace, "length", "plan y of every outline vertex, in the same order"},
    {3, "vz", K::NumberList, kPlace, "length",
     "vertical offset of every outline vertex from the storey height, positive up: equal "
     "offsets make a flat panel, others a sloped, warped or folded one"},
    {4, "thicknessCode", kThicknessCode, "length",
     "slab thickness; 9999 stands for the floor's slabThickness, 0 for a panel without "
     "thickness (written as a virtual element)",
     true, D::Required},
    {5, "reserved5", K::Any, "", "not read", false, D::Null},
    {6, "id", K::Identifier, "", "panel identifier, written into the element's name (Slab_7)"},
    {7, "grids", K::GridIds, "",
     "grid identifiers along the panel's edges (\"X1Y1;X2Y1;\" or a list of texts): a "
     "cantilever slab of thickness 0 takes the thickness of the first panel that names its grid",
     true, D::Null},
};
// The minimum is 7 for 8 rows: a positional record may end at the id, leaving out the optional
// grids at index 7. Such a panel names no grid, so a cantilever slab cannot take its thickness
// from it.
inline constexpr RecordTable slab{"slab",      "slab", "Slab panel record",
                                  kSlabFields, 7,      &kSlabFields[6]};

// The corner is found by turning the eccentricities with the hole's frame and adding them to the
// reference point: with x0 = 1000, y0 = 2000, rotation 90 and eccentricityX = 300, the corner is
// at (1000, 2300). The width w then runs along global y and the depth h along negative global x.
inline constexpr FieldSpec kSlabHoleFields[] = {
    {0, "id", K::Any, "", "hole identifier; not read", false, D::Null},
    {1, "reserved1", K::Any, "", "not read", false, D::Null},
    {2, "eccentricityX", kPlace, "length",
     "offset of the hole's corner from the reference point along the hole's turned x axis", true,
     D::Zero},
    {3, "eccentricityY", kPlace, "length",
     "offset of the hole's corner along the hole's turned y axis", true, D::Zero},
    {4, "rotation", kAngle, "degree",
     "turn of the hole's frame about the vertical, counter-clockwise seen from above", true,
     D::Zero},
    {5, "sectionType", kCode, "code", "shape of the hole: 1, a rectangle", true, D::One},
    {6, "sectionString", K::SectionString, "",
     "\"1,w,h\": the width w along the turned x axis and the depth h along the turned y axis"},
    {7, "reserved7", K::Any, "", "not read", false, D::Null},
    {8, "x0", kPlace, "length", "plan x of the reference point"},
    {9, "y0", kPlace, "length", "plan y of the reference point"},
};
// idField is left null because the hole's id is not read. The reference point comes last, at
// indices 8 and 9, so all ten fields are needed to reach it.
inline constexpr RecordTable slabHole{"slabHole", "slab hole", "Slab hole", kSlabHoleFields, 10};

// The two properties work as a pair, since the counts in FoldedSlab_nPt tell how to split the flat
// list in FoldedSlab_PosWid. With "4,4" the list holds 4 x 2 vertex numbers, 4 x 5 edge numbers
// and 2 closing ones, 30 in all.
inline constexpr FieldSpec kSlabPropFields[] = {
    {0, "tag", K::Any, "", kTagMeaning, false, D::Null},
    {1, "name", K::Text, "",
     "property name: \"FoldedSlab_nPt\" (the value: the drop region's vertex and edge counts, "
     "\"4,4\") or \"FoldedSlab_PosWid\" (the value: the vertices x, y, then per edge x1, y1, "
     "x2, y2 and its offset, then the drop depth and the sunk floor's thickness)"},
    {2, "value", K::Text, "", "comma-separated numbers, laid out as the name says"},
};
// Both the name and the value are needed, as the value cannot be laid out without the name; the
// unread tag still takes up index 0.
inline constexpr RecordTable slabProp{"slabProperty", "slab property", "Slab property row",
                                      kSlabPropFields, 3};

// Only the offset is read. Its fallback is null, which means the same as 0 here, so leaving it out
// gives a beam at the storey height.
inline constexpr FieldSpec kAdjBeamFields[] = {
    {0, "beamId", K::Any, "", "the beam's identifier; not read", false, D::Null},
    {1, "joint1", K::Any, "", "the beam's joint at end 1; not read", false, D::Null},
    {2, "joint2", K::Any, "", "the beam's joint at end 2; not read", false, D::Null},
    {3, "offset", kPlace, "length",
     "the beam's vertical offset from the storey height; 0 or null means none", true, D::Null},
};
// All four fields are needed although three are unread, because the offset sits behind them at
// index 3.
inline constexpr RecordTable adjBeam{"adjoiningBeam", "adjoining beam", "Adjoining beam entry",
                                     kAdjBeamFields, 4};

// On an edge 6000 long with length 2000, an offset of 500 places the slab from 500 to 2500, and
// -500 puts its far end at 5500 and its start at 3500. The depth counts downward but zDiff1
// upward: with a storey of 3000, depth 50 and zDiff1 20, the top is at 2970. The range of side
// includes 0, so a range check alone does not refuse it. A thicknessCode of 0 borrows a thickness
// through the grid, unlike a floor panel's 0, which means no thickness.
inline constexpr FieldSpec kCantiSlabFields[] = {
    {0, "tag", K::Any, "", kTagMeaning, false, D::Null},
    {1, "id", K::Identifier, "",
     "cantilever slab identifier, written into the element's name (CantiSlab_7)"},
    {2, "depth", kPlace, "length", "depth of the slab's top below the storey height, positive down",
     true, D::Zero},
    {3, "offset", kPlace, "length",
     "straight edge: distance along the edge from end 1 to the slab's start; a negative value "
     "is measured back from end 2 to the slab's far end",
     true, D::Zero},
    {4, "side", kSign, "",
     "which side of the edge the slab projects to, by its sign only: positive to the left "
     "looking from end 1 to end 2 (arc edges: outward); 0 is refused"},
    {5, "length", kSpanOrZero, "length",
     "straight edge: the slab's length along the edge; 0 means the whole edge", true, D::Zero},
    {6, "width", kSpan, "length", "projection of the slab from its edge"},
    {7, "thicknessCode", kThicknessCode, "length",
     "slab thickness; 9999 stands for the floor's slabThickness, 0 for the thickness of the "
     "floor panel that names the grid (the floor's slabThickness when none does)"},
    {8, "x1", kPlace, "length", "plan x of end 1 of the edge"},
    {9, "y1", kPlace, "length", "plan y of end 1 of the edge"},
    {10, "x2", kPlace, "length", "plan x of end 2 of the edge"},
    {11, "y2", kPlace, "length", "plan y of end 2 of the edge"},
    {12, "grid", K::Identifier, "",
     "grid identifier of the edge, to find the adjacent floor panel (its grids)", true,
     D::EmptyText},
    {13, "arcFlag", kSign, "",
     "a value below 0 makes an arc edge from end 1 to end 2 about the centre (x0, y0); any "
     "other value a straight edge",
     true, D::Zero},
    {14, "x0", kPlace, "length", "plan x of the arc's centre (arc edges only)", true, D::Zero},
    {15, "y0", kPlace, "length", "plan y of the arc's centre (arc edges only)", true, D::Zero},
    {16, "zDiff1", kPlace, "length", "vertical offset added to the slab's level, positive up", true,
     D::Zero},
    {17, "zDiff2", K::Any, "", "not read", false, D::Zero},
};
// No arcFlag is set although the rows have one: all 18 fields are needed anyway, so the centre at
// indices 14 and 15 is present for straight and arc edges alike. A table added after this one must
// also be entered in kAll and its count raised; a count above the number of entries would leave
// null pointers at the end.
inline constexpr RecordTable cantiSlab{
    "cantiSlab", "cantilever slab", "Cantilever slab", kCantiSlabFields, 18, &kCantiSlabFields[1]};

/// Every table, in the order of the reference.
inline constexpr std::array<const RecordTable*, 12> kAll = {
    &floor,    &beam, &subBeam,  &column,   &brace,   &wall,
    &wallHole, &slab, &slabHole, &slabProp, &adjBeam, &cantiSlab};

}  // namespace structifc::tables
