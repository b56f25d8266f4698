// The diagram filter's parameter block: the record that the diagram dialogs
// fill and the diagram builders read, kept by the host with the filter.
//
// The record keeps its 308-byte layout (4-byte packing, fields in this
// order). Lengths are points, shown in the dialogs as millimetres with
// 2.834645748138428 points per millimetre; thresholds and the three sizes
// converted like them are data values. Every keyed field is also recorded as
// text in the document dictionary under its key ("VRO_..."), so that a later
// run, also in a later session, can import the settings of the document.
//
// The two table fields are tokens, never addresses: locationTable is the
// serial of the import whose location table the run uses (0: none), and
// trianglePositionTable the serial of the triangle builder's copy.
#ifndef QUENLOR_DIAGRAM_PARAMETERS_HPP
#define QUENLOR_DIAGRAM_PARAMETERS_HPP

#include <sdk/sdk.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quenlor {

inline constexpr double kPointsPerMillimetre = 2.834645748138428;

#pragma pack(push, 4)
struct DiagramParameters {
    uint32_t locationTable;
    uint32_t trianglePositionTable;
    int16_t cancelled;
    int16_t importRequested;
    int16_t diagramType;         // "VRO_Diagrammtyp"
    double mapScale;             // "VRO_Kartenmassstab"
    double units;                // "VRO_Einheiten"
    double xOffset;              // "VRO_XOffset"
    double yOffset;              // "VRO_YOffset"
    double factor;               // "VRO_Factor"
    double root;                 // "VRO_Wurzel"
    double outlineMax;           // "VRO_KonturMax"
    double outlineMin;           // "VRO_KonturMin"
    double subdivisionWidth;     // "VRO_Unterteilung"
    double rotation;             // "VRO_Rotation"
    int16_t thresholdsAsValues;  // "VRO_SchwellwerteDim"
    int16_t colour;              // "VRO_Color"
    int16_t classColumn;         // "VRO_Klassenwert"
    int16_t labels;              // "VRO_Text"
    double threshold1;           // "VRO_Schwellwert1"
    double threshold2;           // "VRO_Schwellwert2"
    double threshold3;           // "VRO_Schwellwert3"
    double threshold4;           // "VRO_Schwellwert4"
    double wingCircleThreshold;  // "VRO_Schwellwert2_Fl"
    double barWidth;             // "VRO_Stabbreite"
    double barSpacing;           // "VRO_Abstand"
    int16_t groups;              // "VRO_Groups"
    int16_t barsPerGroup;        // "VRO_NGroup"
    double groupSpacing;         // "VRO_GroupAbstand"
    int16_t baseLine;            // "VRO_BaseLine"
    double baseLineWidth;        // "VRO_BLWidth"
    double baseLineExtension;    // "VRO_BLExtension"
    double baseLineDistance;     // "VRO_BLDistanz"
    int16_t partsPerDiagram;     // "VRO_NTeil"
    int16_t valuesPerPart;       // "VRO_NVal"
    int16_t alignment;           // "VRO_Ausrichtung"
    int16_t colourAssignment;    // "VRO_Farbzuordnung"
    int16_t matchBy;             // "VRO_ZuordnungVia"
    double distanceMin;          // "VRO_DistanzMin"
    double distanceMax;          // "VRO_DistanzMax"
    double aspectRatio;          // "VRO_Seitenverhaeltnis"
    int32_t triangleSymbolForm;
    double triangleSymbolSize;
    int32_t triangleMode;
    int16_t trim;            // "VRO_Trimm"
    double trimHeight;       // "VRO_Trimmhoehe"
    double trimSpacing;      // "VRO_Trimmabstand"
    int16_t unitSign;        // "VRO_Einheitssignatur"
    double unitSignSize;     // "VRO_Einheitsgroesse"
    int16_t symbolPosition;  // "VRO_FigurPosition"
    int16_t areaPrecision;
    int16_t areaExtraPaths;
    int16_t strokeScaling;   // "VRO_StrokeSkaling"
    double minSymbolHeight;  // "VRO_SchwellwertHoehe"
    double minSymbolWidth;   // "VRO_SchwellwertBreite"
};
#pragma pack(pop)

static_assert(sizeof(DiagramParameters) == 308);
static_assert(offsetof(DiagramParameters, diagramType) == 12);
static_assert(offsetof(DiagramParameters, mapScale) == 16);
static_assert(offsetof(DiagramParameters, thresholdsAsValues) == 96);
static_assert(offsetof(DiagramParameters, threshold1) == 104);
static_assert(offsetof(DiagramParameters, groupSpacing) == 164);
static_assert(offsetof(DiagramParameters, baseLineWidth) == 176);
static_assert(offsetof(DiagramParameters, distanceMin) == 212);
static_assert(offsetof(DiagramParameters, triangleSymbolForm) == 236);
static_assert(offsetof(DiagramParameters, triangleMode) == 248);
static_assert(offsetof(DiagramParameters, trimHeight) == 256);
static_assert(offsetof(DiagramParameters, unitSignSize) == 276);
static_assert(offsetof(DiagramParameters, symbolPosition) == 284);
static_assert(offsetof(DiagramParameters, minSymbolHeight) == 292);
static_assert(offsetof(DiagramParameters, minSymbolWidth) == 300);

// Writes the defaults into a zero-filled record; the fields without a
// default stay 0.
void WriteDiagramDefaults(void* block);

// One keyed field: its key, where it lies, its type, and the range of the
// dialog item that shows it (points for lengths, the entry numbers for
// popups, 0 and 1 for check boxes). An integer field whose key text is read
// as a real number (and cut) says so. The dialogs describe the fields
// without a key (32-bit ones among them) the same way, named by the field.
struct DiagramKey {
    enum class Type { kInt16, kInt32, kFloat64 };
    const char* key;
    std::size_t offset;
    Type type;
    double min;
    double max;
    bool integerReadAsReal = false;
};

// The 46 keys in the order in which a run records them.
std::span<const DiagramKey> DiagramKeys();
// The key's entry, or null when there is none of that name.
const DiagramKey* FindDiagramKey(const char* key);

// The field as a number.
double ReadDiagramField(const DiagramParameters& parameters, const DiagramKey& key);
// The field's text as recorded: "%d" for integer fields, "%f" (six decimals)
// for real ones, in the C locale whatever the process's locale.
void FormatDiagramField(const DiagramParameters& parameters, const DiagramKey& key, char* text, std::size_t size);

// Parses a recorded text for the key, C locale, at most its first 256
// characters: an integer field takes a decimal integer, a real field a
// decimal real. False (value untouched) when the text holds no number or
// only an infinite or undefined one; otherwise the value clamped to the
// key's range.
bool ParseDiagramKeyText(const DiagramKey& key, const char* text, double& value);
// Stores a value into the field: integer fields take it cut to a whole
// number within their type's range.
void StoreDiagramField(DiagramParameters& parameters, const DiagramKey& key, double value);

// Records all 46 keys in the document's dictionary, in order; dictionary
// errors are ignored.
void WriteDiagramKeys(const DiagramParameters& parameters);
// The recorded values of the named keys, read by ParseDiagramKeyText, when
// the document's dictionary knows "VRO_Diagrammtyp": one value per key, none
// for a key that is missing, unknown or holds no usable number. Nothing at
// all when the dictionary does not know "VRO_Diagrammtyp".
std::optional<std::vector<std::optional<double>>> ReadRecordedDiagramKeys(std::span<const char* const> keys);
// Imports the named keys from the document's dictionary into the record
// when the dictionary knows "VRO_Diagrammtyp"; a key that is missing or
// holds no usable number leaves its field as it is. Answers whether the
// dictionary knew "VRO_Diagrammtyp".
bool ImportDiagramKeys(DiagramParameters& parameters, std::span<const char* const> keys);

// The threshold rules. With "VRO_SchwellwerteDim" 0 a value v is shown as
// v^(1 / "VRO_Wurzel") x "VRO_Factor" millimetres: ThresholdToMillimetres
// answers that length in points (what the dialog item receives), and
// MillimetresToThreshold turns an entered length p in points back into
// (p / "VRO_Factor" / 2.834645748138428)^"VRO_Wurzel". With
// "VRO_SchwellwerteDim" 1 both answer the number unchanged.
double ThresholdToMillimetres(const DiagramParameters& parameters, double value);
double MillimetresToThreshold(const DiagramParameters& parameters, double entered);

}  // namespace quenlor

#endif
