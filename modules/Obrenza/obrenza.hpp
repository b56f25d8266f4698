// Obrenza: the map-fitting palette "Einpassen:". It fits a map drawing onto
// reference lines by rubber-sheeting, in five steps, one button each:
//
// 1. "Referenzknoten ermitteln": the nodes of the selected reference lines
//    (where they meet), stored and marked.
// 2. "Einzupassene Knoten ermitteln": the nodes of the selected lines of the
//    map to fit (the active nodes), stored and marked.
// 3. "Knoten neu aufnehmen": both node lists read back from the selected
//    node marks, after the user has deleted or moved some.
// 4. "Vektoren ermitteln": reference and active nodes paired into
//    displacement vectors of at most the greatest length, marked.
// 5. "Einpassen": the selected anchors of the map moved by their nearest
//    vectors, only inside the work-area rectangle when there is one (a
//    four-anchor path on the layer "Arbeitsbereich").
//
// The lists stay in the module for the host run (fit_lists.hpp). Each step
// shows its outcome in the palette's message line and appends an entry
// "Einpassung" to the document's message log. Lengths are typed in
// millimetres, the angle range in degrees; the validators only inform.
#ifndef OBRENZA_OBRENZA_HPP
#define OBRENZA_OBRENZA_HPP

#include "fit_lists.hpp"

#include <shell/palette.hpp>

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace obrenza {

// Items of the palette (dialog 16010).
enum : int32_t {
    kReferenceButton = 3,
    kActiveButton = 4,
    kRereadButton = 5,
    kVectorButton = 6,
    kFitButton = 7,
    kReferenceSnapEdit = 26,
    kReferenceRadiusEdit = 27,
    kMaxLengthEdit = 28,
    kActiveRadiusEdit = 29,
    kActiveSnapEdit = 30,
    kActionRadiusEdit = 31,
    kAngleRangeEdit = 32,
    kMessageLine = 33,
    kActionRadiusBox = 63,
    kDampingBox = 64,
    kGroupsBox = 65,
};

inline constexpr double kPointsPerMm = 2.834647;
inline constexpr const char* kWorkAreaLayer = "Arbeitsbereich";
inline constexpr const char* kLogTitle = "Einpassung";

// The module's record of the globals block: the palette's fields and the
// lists of this host run (made on first use, freed at shutdown).
struct ObrenzaGlobals : shell::PaletteGlobals {
    FitListStore* lists;
};

// ---- fields ----------------------------------------------------------------------------

// 0 when the text is a plain number: not empty, only digits, signs, points,
// blanks and line feeds, at most one point, at most one sign, a digit.
int32_t CheckNumberSyntax(const char* text);

// The number at the start of a text, read as a plain decimal in any locale:
// blanks skipped, then an optional sign, digits and at most one point, at
// most maxChars characters of them (0: no limit), at least one digit. No
// number (nothing such, or not finite) is nullopt.
std::optional<double> ReadLeadingNumber(const char* text, std::size_t maxChars = 0);

// What a field's validator shows for a text: "Formatfehler" when the syntax
// check fails or no number can be read; "Eingabe bitte >= %5.2f" with 0 for a
// negative number; "Eingabe bitte <= %5.2f" with bound above it; nothing
// (the line is hidden) otherwise. maxChars as for ReadLeadingNumber.
std::optional<std::string> ValidationMessage(const char* text, double bound, std::size_t maxChars);

// ---- the steps ------------------------------------------------------------------------------
//
// Each step first makes the layer "Arbeitsbereich" when it is missing. With
// no document open a step ends at once and touches nothing. The result is
// the message-line text, or nothing when the step shows none.

std::optional<std::string> FindReferenceNodes(FitListStore& lists, double snap, double radius);
std::optional<std::string> FindActiveNodes(FitListStore& lists, double snap, double radius);
std::optional<std::string> RereadNodeMarks(FitListStore& lists);
std::optional<std::string> FindVectors(FitListStore& lists, double maxLength);

struct FitSettings {
    bool actionRadiusBox = false;  // read, without effect: the action radius always applies
    double actionRadius = 100 * kPointsPerMm;
    bool damping = false;
    double angleRange = 30;  // degrees
    bool groupsAsSymbols = false;
};
std::optional<std::string> FitMap(FitListStore& lists, const FitSettings& settings);

// ---- the palette --------------------------------------------------------------------------------

// The notify procedures of the buttons and the edits, and the palette's part
// of the init procedure.
void FindReferenceNodes(ItemRef item, NotifierRef notifier);
void FindActiveNodes(ItemRef item, NotifierRef notifier);
void RereadNodeMarks(ItemRef item, NotifierRef notifier);
void FindVectors(ItemRef item, NotifierRef notifier);
void FitMap(ItemRef item, NotifierRef notifier);
void ValidateLengthField(ItemRef item, NotifierRef notifier);
void ValidateRadiusField(ItemRef item, NotifierRef notifier);
void ValidateAngleField(ItemRef item, NotifierRef notifier);
void SetUpPaletteItems(DialogRef dialog);

}  // namespace obrenza

#endif
