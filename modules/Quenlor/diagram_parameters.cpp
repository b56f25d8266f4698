#include "diagram_parameters.hpp"

#include <shell/suites.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace quenlor {

namespace {

constexpr double kMm = kPointsPerMillimetre;
constexpr std::size_t kKeyTextSize = 257;  // the recorded texts and the parsed copies

using Type = DiagramKey::Type;

#define QUENLOR_KEY(name, field, type, min, max) DiagramKey{name, offsetof(DiagramParameters, field), type, min, max}

// The popup positions of the colour and symbol lists depend on the document;
// the dialogs select nothing for a position they do not list.
constexpr double kLargestPosition = std::numeric_limits<int16_t>::max() - 2;

const DiagramKey kKeys[] = {
    QUENLOR_KEY("VRO_Diagrammtyp", diagramType, Type::kInt16, 1, 16),
    QUENLOR_KEY("VRO_Kartenmassstab", mapScale, Type::kFloat64, 0.000001, 100000000),
    QUENLOR_KEY("VRO_Einheiten", units, Type::kFloat64, 1, 1000000),
    QUENLOR_KEY("VRO_XOffset", xOffset, Type::kFloat64, -1000000 * kMm, 1000000 * kMm),
    QUENLOR_KEY("VRO_YOffset", yOffset, Type::kFloat64, -1000000 * kMm, 1000000 * kMm),
    QUENLOR_KEY("VRO_Factor", factor, Type::kFloat64, 0.000001, 100000000),
    QUENLOR_KEY("VRO_Wurzel", root, Type::kFloat64, 1, 10),
    QUENLOR_KEY("VRO_KonturMax", outlineMax, Type::kFloat64, 0.001 * kMm, 10 * kMm),
    QUENLOR_KEY("VRO_KonturMin", outlineMin, Type::kFloat64, 0.001 * kMm, 10 * kMm),
    QUENLOR_KEY("VRO_Unterteilung", subdivisionWidth, Type::kFloat64, 0.001 * kMm, 10 * kMm),
    QUENLOR_KEY("VRO_Rotation", rotation, Type::kFloat64, -360, 360),
    QUENLOR_KEY("VRO_SchwellwerteDim", thresholdsAsValues, Type::kInt16, 0, 1),
    QUENLOR_KEY("VRO_Color", colour, Type::kInt16, 0, kLargestPosition),
    QUENLOR_KEY("VRO_Text", labels, Type::kInt16, 0, 1),
    QUENLOR_KEY("VRO_Schwellwert1", threshold1, Type::kFloat64, 0, 1e11),
    QUENLOR_KEY("VRO_Schwellwert2", threshold2, Type::kFloat64, 0, 1e11),
    QUENLOR_KEY("VRO_Schwellwert3", threshold3, Type::kFloat64, 0, 1e11),
    QUENLOR_KEY("VRO_Schwellwert4", threshold4, Type::kFloat64, 0, 1e11),
    QUENLOR_KEY("VRO_Schwellwert2_Fl", wingCircleThreshold, Type::kFloat64, 1, 256),
    QUENLOR_KEY("VRO_Stabbreite", barWidth, Type::kFloat64, 0, 100 * kMm),
    QUENLOR_KEY("VRO_Abstand", barSpacing, Type::kFloat64, 0, 10 * kMm),
    QUENLOR_KEY("VRO_Groups", groups, Type::kInt16, 0, 1),
    QUENLOR_KEY("VRO_NGroup", barsPerGroup, Type::kInt16, 1, 256),
    QUENLOR_KEY("VRO_GroupAbstand", groupSpacing, Type::kFloat64, 0, 10 * kMm),
    QUENLOR_KEY("VRO_BaseLine", baseLine, Type::kInt16, 0, 1),
    QUENLOR_KEY("VRO_BLWidth", baseLineWidth, Type::kFloat64, 0.001 * kMm, 10 * kMm),
    QUENLOR_KEY("VRO_BLExtension", baseLineExtension, Type::kFloat64, 0, 10 * kMm),
    QUENLOR_KEY("VRO_BLDistanz", baseLineDistance, Type::kFloat64, 0, 10 * kMm),
    QUENLOR_KEY("VRO_NTeil", partsPerDiagram, Type::kInt16, 1, 256),
    QUENLOR_KEY("VRO_NVal", valuesPerPart, Type::kInt16, 1, 256),
    QUENLOR_KEY("VRO_Ausrichtung", alignment, Type::kInt16, 1, 3),
    QUENLOR_KEY("VRO_Farbzuordnung", colourAssignment, Type::kInt16, 1, 3),
    QUENLOR_KEY("VRO_DistanzMin", distanceMin, Type::kFloat64, 0.001 * kMm, 10 * kMm),
    QUENLOR_KEY("VRO_DistanzMax", distanceMax, Type::kFloat64, 0, 10 * kMm),
    QUENLOR_KEY("VRO_Seitenverhaeltnis", aspectRatio, Type::kFloat64, 0.1, 20),
    QUENLOR_KEY("VRO_Klassenwert", classColumn, Type::kInt16, 1, 20),
    QUENLOR_KEY("VRO_ZuordnungVia", matchBy, Type::kInt16, 1, 2),
    QUENLOR_KEY("VRO_Trimm", trim, Type::kInt16, 0, 1),
    QUENLOR_KEY("VRO_Trimmhoehe", trimHeight, Type::kFloat64, 0.5 * kMm, 400 * kMm),
    QUENLOR_KEY("VRO_Trimmabstand", trimSpacing, Type::kFloat64, 0, 10 * kMm),
    DiagramKey{"VRO_Einheitssignatur", offsetof(DiagramParameters, unitSign), Type::kInt16, 0, 1, true},
    QUENLOR_KEY("VRO_Einheitsgroesse", unitSignSize, Type::kFloat64, 0, 1e11),
    QUENLOR_KEY("VRO_FigurPosition", symbolPosition, Type::kInt16, 0, kLargestPosition),
    QUENLOR_KEY("VRO_StrokeSkaling", strokeScaling, Type::kInt16, 0, 1),
    QUENLOR_KEY("VRO_SchwellwertHoehe", minSymbolHeight, Type::kFloat64, 0, 1e11),
    QUENLOR_KEY("VRO_SchwellwertBreite", minSymbolWidth, Type::kFloat64, 0, 1e11),
};

#undef QUENLOR_KEY

static_assert(std::size(kKeys) == 46);

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A decimal integer at the start of text (after blanks): optional sign,
// digits; what follows is ignored. Large values saturate.
bool ParseInteger(std::string_view text, double& value) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::size_t digits = at;
    double number = 0.0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = std::min(number * 10.0 + (text[at] - '0'), 1e18);
        ++at;
    }
    if (at == digits) return false;
    value = negative ? -number : number;
    return true;
}

// A decimal real at the start of text (after blanks and an optional "+").
bool ParseReal(std::string_view text, double& value) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-') ++at;
    double number = 0.0;
    const auto [end, error] =
        std::from_chars(text.data() + at, text.data() + text.size(), number, std::chars_format::general);
    if (error != std::errc{} || end == text.data() + at || !std::isfinite(number)) return false;
    value = number;
    return true;
}

// Releases the document dictionary on every way out.
struct DocumentDictionary {
    DictionaryRef ref = nullptr;
    DocumentDictionary() {
        if (sDocument && sDictionary && sDocument->GetDocumentDictionary(&ref) != kNoErr) ref = nullptr;
    }
    ~DocumentDictionary() {
        if (ref) sDictionary->Release(ref);
    }
};

}  // namespace

void WriteDiagramDefaults(void* block) {
    auto* p = static_cast<DiagramParameters*>(block);
    p->cancelled = 0;
    p->importRequested = 0;
    p->diagramType = 1;
    p->mapScale = 1.0;
    p->units = 1000.0;
    p->xOffset = 0.0;
    p->yOffset = 0.0;
    p->factor = 0.001;
    p->root = 2.0;
    p->outlineMax = 0.2 * kMm;
    p->outlineMin = 0.1 * kMm;
    p->subdivisionWidth = 0.08 * kMm;
    p->rotation = 0.0;
    p->thresholdsAsValues = 0;
    p->colour = 0;
    p->classColumn = 1;
    p->labels = 1;
    p->threshold1 = 0.0;
    p->threshold2 = 0.0;
    p->threshold3 = 0.0;
    p->threshold4 = 0.0;
    p->wingCircleThreshold = 0.0;
    p->barWidth = 3.0 * kMm;
    p->barSpacing = 0.5 * kMm;
    p->groups = 1;
    p->barsPerGroup = 2;
    p->groupSpacing = 0.3 * kMm;
    p->baseLineWidth = 0.1 * kMm;
    p->baseLineExtension = 0.6 * kMm;
    p->baseLineDistance = 0.4 * kMm;
    p->partsPerDiagram = 4;
    p->valuesPerPart = 2;
    p->alignment = 1;
    p->colourAssignment = 3;
    p->matchBy = 1;
    p->distanceMin = 0.5 * kMm;
    p->distanceMax = 2.0 * kMm;
    p->aspectRatio = 1.0;
    p->triangleSymbolForm = 1;
    p->triangleSymbolSize = 1.0 * kMm;
    p->trim = 0;
    p->trimHeight = 10.0 * kMm;
    p->trimSpacing = 0.25 * kMm;
    p->unitSign = 0;
    p->unitSignSize = 0.0;
    p->symbolPosition = 0;
    p->areaPrecision = 1;
    p->strokeScaling = 1;
    p->minSymbolHeight = 0.0;
    p->minSymbolWidth = 0.0;
}

std::span<const DiagramKey> DiagramKeys() {
    return kKeys;
}

const DiagramKey* FindDiagramKey(const char* key) {
    if (key == nullptr) return nullptr;
    for (const DiagramKey& k : kKeys)
        if (std::strcmp(k.key, key) == 0) return &k;
    return nullptr;
}

namespace {

template <class Field>
double ReadAs(const unsigned char* at) {
    Field value{};
    std::memcpy(&value, at, sizeof value);
    return static_cast<double>(value);
}

template <class Integer>
void StoreWhole(unsigned char* at, double value) {
    const auto field = static_cast<Integer>(std::clamp(std::trunc(value),
                                                       static_cast<double>(std::numeric_limits<Integer>::min()),
                                                       static_cast<double>(std::numeric_limits<Integer>::max())));
    std::memcpy(at, &field, sizeof field);
}

}  // namespace

double ReadDiagramField(const DiagramParameters& parameters, const DiagramKey& key) {
    const auto* at = reinterpret_cast<const unsigned char*>(&parameters) + key.offset;
    switch (key.type) {
        case Type::kInt16: return ReadAs<int16_t>(at);
        case Type::kInt32: return ReadAs<int32_t>(at);
        case Type::kFloat64: break;
    }
    return ReadAs<double>(at);
}

void StoreDiagramField(DiagramParameters& parameters, const DiagramKey& key, double value) {
    auto* at = reinterpret_cast<unsigned char*>(&parameters) + key.offset;
    switch (key.type) {
        case Type::kInt16: StoreWhole<int16_t>(at, value); return;
        case Type::kInt32: StoreWhole<int32_t>(at, value); return;
        case Type::kFloat64: std::memcpy(at, &value, sizeof value); return;
    }
}

void FormatDiagramField(const DiagramParameters& parameters, const DiagramKey& key, char* text, std::size_t size) {
    if (text == nullptr || size == 0) return;
    char buffer[400];
    const double value = ReadDiagramField(parameters, key);
    const auto result = key.type != Type::kFloat64
                            ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<int32_t>(value))
                            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    const std::size_t length = result.ec == std::errc{} ? static_cast<std::size_t>(result.ptr - buffer) : 0;
    const std::size_t kept = std::min(length, size - 1);
    std::memcpy(text, buffer, kept);
    text[kept] = '\0';
}

bool ParseDiagramKeyText(const DiagramKey& key, const char* text, double& value) {
    if (text == nullptr) return false;
    const std::string_view copy = std::string_view(text).substr(0, kKeyTextSize - 1);
    double parsed = 0.0;
    const bool real = key.type == Type::kFloat64 || key.integerReadAsReal;
    if (!(real ? ParseReal(copy, parsed) : ParseInteger(copy, parsed))) return false;
    if (key.type != Type::kFloat64) parsed = std::trunc(parsed);
    value = std::clamp(parsed, key.min, key.max);
    return true;
}

void WriteDiagramKeys(const DiagramParameters& parameters) {
    if (!sDictionary) return;
    const DocumentDictionary dictionary;
    if (!dictionary.ref) return;
    char text[kKeyTextSize];
    for (const DiagramKey& key : kKeys) {
        FormatDiagramField(parameters, key, text, sizeof text);
        sDictionary->SetStringEntry(dictionary.ref, sDictionary->Key(key.key), text);
    }
}

std::optional<std::vector<std::optional<double>>> ReadRecordedDiagramKeys(std::span<const char* const> keys) {
    if (!sDictionary) return std::nullopt;
    const DocumentDictionary dictionary;
    if (!dictionary.ref || !sDictionary->IsKnown(dictionary.ref, sDictionary->Key("VRO_Diagrammtyp")))
        return std::nullopt;
    std::vector<std::optional<double>> values(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const DiagramKey* key = FindDiagramKey(keys[k]);
        if (key == nullptr) continue;
        const char* text = nullptr;
        if (sDictionary->GetStringEntry(dictionary.ref, sDictionary->Key(key->key), &text) != kNoErr) continue;
        double value = 0.0;
        if (ParseDiagramKeyText(*key, text, value)) values[k] = value;
    }
    return values;
}

bool ImportDiagramKeys(DiagramParameters& parameters, std::span<const char* const> keys) {
    const auto values = ReadRecordedDiagramKeys(keys);
    if (!values) return false;
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (const DiagramKey* key = FindDiagramKey(keys[k]); key != nullptr && (*values)[k])
            StoreDiagramField(parameters, *key, *(*values)[k]);
    return true;
}

double ThresholdToMillimetres(const DiagramParameters& parameters, double value) {
    if (parameters.thresholdsAsValues != 0) return value;
    return std::pow(value, 1.0 / parameters.root) * parameters.factor * kPointsPerMillimetre;
}

double MillimetresToThreshold(const DiagramParameters& parameters, double entered) {
    if (parameters.thresholdsAsValues != 0) return entered;
    return std::pow(entered / parameters.factor / kPointsPerMillimetre, parameters.root);
}

}  // namespace quenlor
