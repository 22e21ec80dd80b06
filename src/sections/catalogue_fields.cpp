/*
 * Holds a constant table that says which dimension fields follow the code in each kind of section
 * string. Named arrays list the fields in string order, kEntries ties each code to one of them,
 * and catalogueEntries hands the rows out as a span. Nothing here parses or checks a string: the
 * makers read their fields by position, so order and names have to agree with what they ask for.
 * The arrays have static storage, so the spans that point into them stay valid for the whole run.
 */
#include "sections/catalogue_fields.hpp"

namespace structifc::Sect {
namespace {

using D = SectionDimension;

// Element 0 describes field 1, because field 0 is the code: in "1,300,500" the width is 300 and
// the height 500.
constexpr D kRect[] = {{"width"}, {"height"}};
// The two optional fields go together. The maker tests only for field 5 and then demands field 6
// as well, so four or six dimensions are accepted but not five.
constexpr D kI[] = {{"width"},
                    {"height"},
                    {"web thickness"},
                    {"flange thickness"},
                    {"bottom flange width", true},
                    {"bottom flange thickness", true}};
constexpr D kRound[] = {{"diameter"}};
constexpr D kPolygon[] = {{"circumradius"}, {"number of sides"}};
constexpr D kBox[] = {{"width"}, {"height"}, {"wall thickness"}};
// Shared by codes 6, 7 and 10, whose makers read the same four fields in the same order. A change
// meant for one of them needs an array of its own.
constexpr D kFlanged[] = {{"width"}, {"height"}, {"web thickness"}, {"flange thickness"}};
constexpr D kTube[] = {{"diameter"}, {"wall thickness"}};
constexpr D kAngle[] = {{"width"}, {"height"}, {"thickness"}};
constexpr D kBored[] = {{"diameter"}, {"hole diameter"}};

constexpr D kTaperedRect[] = {{"width"}, {"start height"}, {"end height"}};
constexpr D kTaperedI[] = {
    {"width"}, {"flange thickness"}, {"start height"}, {"end height"}, {"web thickness"}};
constexpr D kTaperedBox[] = {{"width"},
                             {"start height"},
                             {"end height"},
                             {"top and bottom plate thickness"},
                             {"side plate thickness"}};
constexpr D kCentredRect[] = {{"start width"}, {"start height"}, {"end width"}, {"end height"}};
constexpr D kCentredI[] = {{"start width"}, {"start height"},  {"end width"},
                           {"end height"},  {"web thickness"}, {"flange thickness"}};
constexpr D kCentredBox[] = {
    {"start width"}, {"start height"}, {"end width"}, {"end height"}, {"wall thickness"}};

constexpr D kEncasedI[] = {{"width"},
                           {"height"},
                           {"steel width"},
                           {"steel height"},
                           {"steel web thickness"},
                           {"steel flange thickness"}};
// Width and height are the outer size of the steel; the maker takes a wall off each side for the
// concrete, so 400 x 300 with 10 of steel leaves 380 x 280.
constexpr D kFilledBox[] = {{"width"}, {"height"}, {"steel thickness"}};
constexpr D kFilledTube[] = {{"diameter"}, {"steel thickness"}};
constexpr D kEncasedTube[] = {{"diameter"}, {"steel diameter"}, {"steel thickness"}};
constexpr D kRoundEncasedI[] = {{"diameter"},
                                {"steel width"},
                                {"steel height"},
                                {"steel web thickness"},
                                {"steel flange thickness"}};

// Rows stay in ascending order of code. The codes have gaps, so a row's index is not its code:
// index 9 holds code 10, but index 10 holds code 12.
constexpr CatalogueEntry kEntries[] = {
    {1, "rectangle", kRect, ""},
    {2, "I section", kI,
     "the first width and flange thickness are the top flange; a different bottom flange "
     "makes an asymmetric I"},
    {3, "circle", kRound, ""},
    {4, "regular polygon", kPolygon, "3 to 360 sides, one of them at the top"},
    {5, "box", kBox, ""},
    {6, "channel (U)", kFlanged, ""},
    {7, "tee", kFlanged, ""},
    {8, "tube", kTube, ""},
    {9, "angle (L)", kAngle, ""},
    {10, "cross", kFlanged, "a bar width x flange thickness across a bar web thickness x height"},
    {12, "bored bar", kBored, ""},
    {21, "tapered rectangle", kTaperedRect, "constant width, the height tapers"},
    {22, "tapered I", kTaperedI, "constant width and plates, the depth tapers"},
    {23, "tapered box", kTaperedBox, "the two plate thicknesses must be equal"},
    {30, "tapered rectangle, width and height", kCentredRect, ""},
    {50, "tapered I, width and height", kCentredI, ""},
    {51, "tapered box, width and height", kCentredBox, ""},
    {101, "steel I encased in a concrete rectangle", kEncasedI, ""},
    {102, "concrete-filled steel box", kFilledBox, ""},
    {103, "concrete-filled steel tube", kFilledTube, ""},
    {104, "steel tube in round concrete, filled", kEncasedTube, ""},
    {105, "steel I encased in round concrete", kRoundEncasedI, ""},
};

}  // namespace

// The array converts to a span together with its length, so a row added to kEntries appears here
// without further change.
std::span<const CatalogueEntry> catalogueEntries() {
  return kEntries;
}

}  // namespace structifc::Sect
