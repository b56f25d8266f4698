// The diagram filter's dialogs: the main dialog 16100 "Diagramme", the
// sub-dialog of each diagram type, the notices, and the checks of the data
// against the page and the chosen type that decide whether a run may draw.
//
// A parameter request (RunDiagramParameterDialog) shows the main dialog on
// the parameter block that the host keeps with the filter, checks where the
// data lands on the page, runs the type's checks and sub-dialog and, when
// everything passed, records the 46 keys in the document. Cancel in the main
// dialog answers 0 with `cancelled` 1 (the run draws nothing); a refusal by
// a check or a sub-dialog answers 1 with the block restored byte for byte.
//
// Millimetre items: the host's fields hold points at 2.834647 per
// millimetre; the diagram record holds points at 2.834645748138428. A value
// typed in millimetres reaches the record as mm x 2.834645748138428 points,
// and an item left as the init procedure set it gives the record's value
// back unchanged.
#ifndef QUENLOR_DIAGRAM_DIALOG_HPP
#define QUENLOR_DIAGRAM_DIALOG_HPP

#include "diagram_parameters.hpp"
#include "location_table.hpp"

#include <messagelog/message_log.hpp>

#include <sdk/sdk.h>

#include <cstdint>

namespace quenlor {

// Dialog resources.
inline constexpr int32_t kMainDialogId = 16100;
inline constexpr int32_t kLinearNoticeId = 16053;         // the type is usually drawn linear
inline constexpr int32_t kAreaNoticeId = 16054;           // the type is usually drawn area-proportional
inline constexpr int32_t kColouringNoticeId = 16056;      // data and document do not match
inline constexpr int32_t kNoAreaNoticeId = 16060;         // area colouring without a selected area
inline constexpr int32_t kBeyondPageNoticeId = 16061;     // diagrams beyond the page
inline constexpr int32_t kFarBeyondPageNoticeId = 16062;  // diagrams beyond ten pages
inline constexpr int32_t kMixedSignsNoticeId = 16063;     // subdivided bars with negative values
inline constexpr int32_t kNegativeNoticeId = 16064;       // the type takes positive values only
inline constexpr int32_t kTooFewValuesNoticeId = 16065;   // parts x subdivisions above the values
inline constexpr int32_t kClassSymbolsNoticeId = 16066;   // class values and symbols do not fit
inline constexpr int32_t kOverlappingRegionsNoticeId = 16072;
// "Ablauffehler": a builder's run stopped, the message log says why.
inline constexpr int32_t kRunErrorDialogId = 16057;
inline constexpr int32_t kRunErrorOkItem = 171;

// The notices' text item: the init procedure hooks it when a dialog has it.
inline constexpr int32_t kNoticeTextItem = 151;

// The host's millimetre fields hold this many points per millimetre.
inline constexpr double kItemPointsPerMillimetre = 2.834647;

// A length of the record (points at 2.834645748138428 per mm) as the value a
// millimetre item holds, and back.
float LengthToItem(double points);
double LengthFromItem(float held);

// Shows a notice of the module modally (empty name unless given) with the
// record as user data; answers the item that closed it.
int32_t ShowDiagramNotice(PluginRef plugin, int32_t dialogId, const char* name = "", void* record = nullptr);

// Shows dialog 16057 modally under the name; its OK item passes to the
// default handling.
void ShowRunErrorDialog(PluginRef plugin, const char* name);

// ---- checks of a run -------------------------------------------------------

// Any of the values 1 to x of the locations 1 to n below 0 (x and n the
// header's counts).
bool HasNegativeValues(const LocationTable& table);

// Where the data lands on a page of width x height points under the
// record's mapping (the document origin plays no part).
enum class PageFit { kOnPage, kBeyondPage, kFarBeyondPage };
PageFit CheckPageExtent(const LocationTable& table, const DiagramParameters& parameters, double width, double height);

// The area colouring's test of the data.
struct ColouringTest {
    int32_t valueCount = 0;    // x
    bool missingColumn = false;  // x below "VRO_Klassenwert"
    int64_t duplicates = 0;      // ordered pairs of different locations with equal names
    bool noNames = false;        // the first location's name starts below byte 32
    int64_t tooLarge = 0;        // values above 20 among the values 2 to x
    // Whether the colouring must be refused when rows are matched by
    // "VRO_ZuordnungVia" (1 names, 2 coordinates).
    bool Fails(int16_t matchBy) const;
};
ColouringTest RunColouringTest(const LocationTable& table, const DiagramParameters& parameters);
// Ordered pairs (i, j), i != j, of locations 1 to n whose names are equal
// byte for byte: each group of k equal names counts k x (k - 1).
int64_t CountEqualNamePairs(const LocationTable& table);
// The message-log entry of a failed test.
MessageLogEntry ColouringErrorEntry(const ColouringTest& test, const DiagramParameters& parameters);

// Whether the usable reference symbols (count) do not fit the class values,
// the header's largest and smallest totals: fewer symbols than the largest,
// a largest above 20 or a smallest below 1.
bool ClassSymbolsMismatch(int32_t symbolCount, const LocationTable& table);

// ---- procedures of the main dialog -----------------------------------------

ErrorCode InitMainDiagramDialog(DialogRef dialog);
void ReadMainDiagramDialog(ItemRef item, NotifierRef notifier);
void ResetMainDiagramDialog(ItemRef item, NotifierRef notifier);
void FitToDocumentCentre(ItemRef item, NotifierRef notifier);
void ImportMainDiagramSettings(ItemRef item, NotifierRef notifier);

// ---- sub-dialogs -------------------------------------------------------------

// The sub-dialog of a diagram type: its resource, dialog name, OK item and
// init procedure. Types without one (5, 11, 16) have none.
struct DiagramSubDialog {
    int16_t type;
    int32_t dialogId;
    const char* name;
    int32_t okItem;
    DialogInitProc init;
};
const DiagramSubDialog* FindDiagramSubDialog(int16_t type);

// The host error that the last sub-dialog init procedure ended with (0 when
// it ran through or only refused), for the parameter request to return.
ErrorCode TakeSubDialogInitError();

}  // namespace quenlor

#endif
