// Irregular Pattern: fills the selected closed areas of one layer with a
// jittered pattern of up to six reference symbols of the layer
// "VRO_SYMBOL_REFERENCES", each with its share in percent; the copies go to
// "VRO_SYMBOL_OCCURRENCES".
//
// The dialog keeps its choices in PatternParameters, which the host stores
// with the filter; the run reads everything from it. The placement itself
// (grid, separation, clearance, gap filling) is pattern.hpp, free of host
// calls; solvane.cpp gathers the areas and obstacles and writes the symbols.
#ifndef SOLVANE_SOLVANE_HPP
#define SOLVANE_SOLVANE_HPP

#include <artkit/symbol_layer.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>

namespace solvane {

inline constexpr int kMaxSymbols = 6;
inline constexpr std::size_t kTextSize = 101;  // 100 characters and the terminator

#pragma pack(push, 4)
struct SymbolChoice {
    float percent;         // share in percent
    int16_t entry;         // position of the chosen group in the symbol's popup
    char name[kTextSize];  // the popup entry's text; the run takes the name from the group
    uint8_t fill;
};

// The filter's parameter block as the host keeps it (lengths in points).
// The layout, the gap before symbol 5 included, is the stored format.
struct PatternParameters {
    int16_t symbolCount;  // reference groups listed by the last dialog, at most 6
    uint8_t fill0[2];
    SymbolChoice symbols1to4[4];
    uint8_t unused[4];
    SymbolChoice symbols5to6[2];
    int16_t arrangement;  // 0 orthogonal, 1 diagonal
    uint8_t fill1[2];
    double columnSpacing;
    double rowSpacing;
    double horizontalVariation;  // percent of the column spacing
    double verticalVariation;    // percent of the row spacing
    double minHorizontalDistance;
    double minVerticalDistance;
    int16_t separateOverlaps;
    int16_t fillGaps;
    int16_t orthogonalLayout;  // written by every run: 1 orthogonal, 0 diagonal
    uint8_t fill2[2];
    double borderDistance;
    int16_t avoidObstacles;
    uint8_t fill3[2];
    double obstacleDistance;
    int16_t fillLayerEntry;
    char fillLayerTitle[kTextSize];
    uint8_t fill4;
    double symbolWidth[kMaxSymbols];   // of the chosen groups, for the dialog's check
    double symbolHeight[kMaxSymbols];
    double maxSymbolWidth;   // largest width among the symbols with a share
    double maxSymbolHeight;
    int32_t fillLayerValue;  // popup 7's value, read by nobody
};
#pragma pack(pop)

static_assert(sizeof(SymbolChoice) == 108);
static_assert(sizeof(PatternParameters) == 956);
static_assert(offsetof(PatternParameters, symbols1to4) == 4);
static_assert(offsetof(PatternParameters, symbols5to6) == 440);
static_assert(offsetof(PatternParameters, arrangement) == 656);
static_assert(offsetof(PatternParameters, columnSpacing) == 660);
static_assert(offsetof(PatternParameters, separateOverlaps) == 708);
static_assert(offsetof(PatternParameters, orthogonalLayout) == 712);
static_assert(offsetof(PatternParameters, borderDistance) == 716);
static_assert(offsetof(PatternParameters, obstacleDistance) == 728);
static_assert(offsetof(PatternParameters, fillLayerTitle) == 738);
static_assert(offsetof(PatternParameters, symbolWidth) == 840);
static_assert(offsetof(PatternParameters, maxSymbolWidth) == 936);
static_assert(offsetof(PatternParameters, fillLayerValue) == 952);

// Symbol k (0 to 5) of the block.
SymbolChoice& Symbol(PatternParameters& p, int k);
const SymbolChoice& Symbol(const PatternParameters& p, int k);

// The creation values of a new block.
void WriteDefaults(void* block);

// The dialog's form of the reference layer: made when missing, the default
// circle (0.5 mm radius about (1 mm, 1 mm)) when the layer holds no art at
// all; unlocked, visible groups are numbered.
inline constexpr artkit::SymbolLayerForm kPatternForm{
    .creation = artkit::SymbolCreation::kWhenLayerWithoutArt,
    .numbering = artkit::SymbolNumbering::kUsableGroups,
    .shape = {.kind = artkit::DefaultSymbolShape::Kind::kCircle, .centre = {2.834647f, 2.834647f}, .radius = 1.4173235},
    .strokeWidth = 0.08f,
    .selectLayerGroup = false,
};

// Dialog and notices.
inline constexpr int32_t kShareNotice = 16052;
inline constexpr int32_t kSpacingNotice = 16054;
inline constexpr int32_t kSpacingWarning = 16055;
ErrorCode RunPatternDialog(FilterMessage* message);
ErrorCode InitPatternDialog(DialogRef dialog);
void ReadPatternDialog(ItemRef item, NotifierRef notifier);
void OnPercentChanged(ItemRef item, NotifierRef notifier);
void OnObstacleBoxChanged(ItemRef item, NotifierRef notifier);

// The checks after OK, on the block the dialog wrote: 1 for each notice to
// show, in this order, and whether the block is kept.
struct PatternCheck {
    bool shareNotice = false;    // the shares do not sum to 100
    bool spacingNotice = false;  // the spacings are too small for the symbols and variation
    bool spacingWarning = false; // little room left for the variation (only without a notice)
    bool Failed() const { return shareNotice || spacingNotice; }
};
// Writes maxSymbolWidth and maxSymbolHeight.
PatternCheck CheckPatternParameters(PatternParameters& p);

// What a run did, as its message-log entry reports it.
struct PatternCounts {
    int32_t symbols = 0;
    int32_t areas = 0;
    int32_t obstacles = 0;
    int32_t remainingOverlaps = 0;
};

// The operation on the current document. Writes orthogonalLayout into the
// block. Ends before anything is made when no symbol is chosen or a chosen
// group is gone (kNotFound) or nothing is selected (the gathering's error).
ErrorCode FillIrregularPattern(PatternParameters& parameters, PatternCounts* counts = nullptr);

}  // namespace solvane

#endif
