#include "obrenza.hpp"

#include <artkit/layers.hpp>
#include <artkit/marker_layer.hpp>
#include <artkit/selection.hpp>
#include <geometry/float_rounding.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/scoped.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace obrenza {

namespace {

constexpr std::size_t kFieldTextSize = 101;  // at most 100 characters are read
constexpr std::size_t kMessageSize = 101;
// The radius and angle fields read a number of at most four characters.
constexpr std::size_t kShortNumberWidth = 4;
constexpr double kLengthBound = 10;
constexpr double kRadiusBound = 200;
constexpr double kAngleBound = 180;

constexpr const char* kReadErrorText = "Fehler beim Lesen der Pfade";
constexpr const char* kBelowZeroText = "Eingabe bitte >= %5.2f";
constexpr const char* kAboveBoundText = "Eingabe bitte <= %5.2f";

template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// ---- what every step does first ---------------------------------------------------------

struct StepStart {
    DocumentHandle document = nullptr;
    shell::ScopedDictionary dictionary;
};

// False when no document is open: the step ends and touches nothing.
// Otherwise the layer "Arbeitsbereich" exists afterwards and the dictionary
// is held when it can be had.
bool BeginStep(StepStart& start) {
    if (sDocument == nullptr || sDocument->GetDocument(&start.document) != kNoErr || start.document == nullptr)
        return false;
    LayerHandle workArea = nullptr;
    (void)artkit::FindOrInsertLayer(kWorkAreaLayer, nullptr, kPlaceAboveAll, &workArea);
    if (sDocument->GetDocumentDictionary(&start.dictionary.dictionary) != kNoErr) start.dictionary.dictionary = nullptr;
    return true;
}

void AppendLog(std::initializer_list<std::string> lines) {
    MessageLogEntry entry(kLogTitle);
    for (const std::string& line : lines) entry.AddLineText(line.c_str());
    (void)AppendMessageLogEntry(entry);
}

// The common part of the two node steps.
struct NodeStep {
    FitListKind kind;
    int16_t markMode;
    const char* tooManyText;
    const char* countText;  // the message and the log line
};

std::optional<std::string> FindAndStoreNodes(FitListStore& lists, double snap, double radius, const NodeStep& step) {
    StepStart start;
    if (!BeginStep(start) || start.dictionary.dictionary == nullptr) return std::nullopt;
    // Marks with a negative radius would get a negative stroke width.
    if (radius < 0) return Format(kBelowZeroText, 0.0);
    if (step.kind == FitListKind::Active) {
        // The stored active nodes go before the search: a search that finds
        // none, or too many, leaves none. The count entry stays.
        const DictKey token = sDictionary->Key(KeysOf(FitListKind::Active).token);
        if (sDictionary->IsKnown(start.dictionary.dictionary, token) != 0) {
            lists.Drop(start.document, FitListKind::Active);
            (void)sDictionary->DeleteEntry(start.dictionary.dictionary, token);
        }
    }
    std::vector<FitNode> nodes;
    const FinderResult found = FindNodes(nodes, snap);
    if (found.error != kNoErr) return std::string(kReadErrorText);
    if (found.count > kNodeCapacity) return Format(step.tooManyText, static_cast<int>(kNodeCapacity));
    // With no node the entries stay as they were.
    if (found.count >= 1)
        (void)StoreNodes(lists, start.document, start.dictionary.dictionary, step.kind, nodes);
    for (const FitNode& node : nodes) (void)DrawFitMark(node.x, node.y, 0, 0, radius, step.markMode);
    const std::string count = Format(step.countText, static_cast<int>(found.count));
    AppendLog({count});
    return count;
}

// ---- reading the palette ------------------------------------------------------------------

double ReadField(DialogRef dialog, int32_t itemId, std::size_t maxChars) {
    char text[kFieldTextSize] = {};
    shell::ReadItemText(dialog, itemId, text, sizeof text);
    return ReadLeadingNumber(text, maxChars).value_or(0.0);
}

bool ReadBox(DialogRef dialog, int32_t itemId) {
    ItemRef box = shell::DialogItem(dialog, itemId);
    return box != nullptr && sADMItem->GetBooleanValue(box) != 0;
}

void ShowMessage(DialogRef dialog, const std::optional<std::string>& message) {
    ItemRef line = shell::DialogItem(dialog, kMessageLine);
    if (line == nullptr || !message) return;
    sADMItem->Show(line, 1);
    sADMItem->SetText(line, message->c_str());
}

// Runs a step from a button: only on the user's press; nothing may unwind
// into the dialog manager, which calls this outside any host call.
template <class Step>
void RunStep(ItemRef item, NotifierRef notifier, Step&& step) {
    if (!shell::IsUserChanged(notifier) || sADMItem == nullptr) return;
    try {
        const DialogRef dialog = sADMItem->GetDialog(item);
        ShowMessage(dialog, step(dialog));
    } catch (...) {
        // Out of memory: the step ends where it was, as after a host failure.
    }
}

FitListStore* Lists() {
    ObrenzaGlobals* globals = shell::GlobalsAs<ObrenzaGlobals>();
    if (globals == nullptr) return nullptr;
    if (globals->lists == nullptr) globals->lists = new FitListStore();
    return globals->lists;
}

template <class Step>
void RunListStep(ItemRef item, NotifierRef notifier, Step&& step) {
    RunStep(item, notifier, [&](DialogRef dialog) -> std::optional<std::string> {
        FitListStore* lists = Lists();
        if (lists == nullptr) return std::nullopt;
        return step(*lists, dialog);
    });
}

void Validate(ItemRef item, NotifierRef notifier, double bound, std::size_t maxChars) {
    if (!shell::IsUserChanged(notifier) || sADMItem == nullptr) return;
    char text[kFieldTextSize] = {};
    sADMItem->GetText(item, text, static_cast<int32_t>(sizeof text));
    const std::optional<std::string> message = ValidationMessage(text, bound, maxChars);
    const DialogRef dialog = sADMItem->GetDialog(item);
    if (message) {
        ShowMessage(dialog, message);
    } else if (ItemRef line = shell::DialogItem(dialog, kMessageLine); line != nullptr) {
        sADMItem->Show(line, 0);
    }
}

void PrepareForShutdown(HostMessage* message) {
    shell::palette::PrepareForShutdown(message);
    if (ObrenzaGlobals* globals = shell::GlobalsAs<ObrenzaGlobals>(); globals != nullptr) {
        delete globals->lists;
        globals->lists = nullptr;
    }
}

constexpr shell::PaletteDescription kPalette{
    .dialogName = "Obrenza",
    .dialogResource = 16010,
    .itemName = "Obrenza Dialog",
    .hideText = "Hide Obrenza Dialog",
    .showText = "Show Obrenza Dialog",
    .aboutTitle = "About Obrenza",
    .aboutText = "Einpassen von Karten nach Knoten und Vektoren",
    .defaultWidth = 212,
    .defaultHeight = 264,
    .readSizeKey = false,
    .setUpItems = SetUpPaletteItems,
};

constexpr shell::ModuleDescription kModule{
    .pluginName = "Obrenza",
    .suiteTable = shell::kObrenzaSuiteTable,
    .globals = shell::PaletteGlobalsLayout<ObrenzaGlobals>(),
    .hooks = {.registerAtStartup = shell::palette::RegisterAtStartup,
              .dispatchPluginMessage = shell::palette::DispatchPluginMessage,
              .prepareForShutdown = PrepareForShutdown},
    .palette = &kPalette,
};

// The art that "Gruppen als Symbole" moves as one with a path: the art
// directly on the path's layer that holds it (the path's top-level group or
// compound path), or the layer's group itself for a path lying loose on it.
ErrorCode SymbolHolding(ArtHandle path, ArtHandle& symbol) {
    ArtHandle parent = nullptr;
    if (ErrorCode err = sArt->GetArtParent(path, &parent)) return err;
    if (parent == nullptr) return kBadParameter;
    ArtHandle art = path;
    for (;;) {
        ArtHandle above = nullptr;
        if (ErrorCode err = sArt->GetArtParent(parent, &above)) return err;
        if (above == nullptr) break;  // parent is the layer's group
        art = parent;
        parent = above;
    }
    symbol = art == path ? parent : art;
    return kNoErr;
}

}  // namespace

// ---- fields ----------------------------------------------------------------------------------

int32_t CheckNumberSyntax(const char* text) {
    if (text == nullptr || *text == '\0') return 1;
    int points = 0, signs = 0, digits = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9')
            ++digits;
        else if (*c == '.')
            ++points;
        else if (*c == '+' || *c == '-')
            ++signs;
        else if (*c != ' ' && *c != '\n')
            return 1;
    }
    if (points > 1 || signs > 1 || digits == 0) return 1;
    return 0;
}

std::optional<double> ReadLeadingNumber(const char* text, std::size_t maxChars) {
    if (text == nullptr) return std::nullopt;
    while (IsBlank(*text)) ++text;
    const std::size_t limit = maxChars == 0 ? std::strlen(text) : maxChars;
    std::string number;
    std::size_t used = 0;
    bool negative = false;
    if (used < limit && (text[used] == '+' || text[used] == '-')) negative = text[used++] == '-';
    bool point = false;
    int digits = 0;
    for (; used < limit; ++used) {
        const char c = text[used];
        if (c >= '0' && c <= '9') {
            number += c;
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    if (number.front() == '.') number.insert(number.begin(), '0');
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::string> ValidationMessage(const char* text, double bound, std::size_t maxChars) {
    const std::optional<double> number = ReadLeadingNumber(text, maxChars);
    if (CheckNumberSyntax(text) != 0 || !number) return std::string("Formatfehler");
    if (*number < 0) return Format(kBelowZeroText, 0.0);
    if (*number > bound) return Format(kAboveBoundText, bound);
    return std::nullopt;
}

// ---- the steps -----------------------------------------------------------------------------------

std::optional<std::string> FindReferenceNodes(FitListStore& lists, double snap, double radius) {
    return FindAndStoreNodes(lists, snap, radius,
                             {FitListKind::Reference, kReferenceNodeMark, "Anzahl Referenzknoten > %d!",
                              "Anzahl Referenzknoten: %d"});
}

std::optional<std::string> FindActiveNodes(FitListStore& lists, double snap, double radius) {
    return FindAndStoreNodes(lists, snap, radius,
                             {FitListKind::Active, kActiveNodeMark, "Anzahl Einpassknoten > %d!",
                              "Anzahl Knoten zum Einpassen: %d"});
}

std::optional<std::string> RereadNodeMarks(FitListStore& lists) {
    StepStart start;
    if (!BeginStep(start) || start.dictionary.dictionary == nullptr) return std::nullopt;
    std::vector<SelectedPath> paths;
    if (CollectSelectedPathsWithLayers(paths) != kNoErr) return std::nullopt;
    // A node mark is two circles: the first, third, fifth ... marker path of
    // a kind gives a node, at the centre of its anchors' box.
    std::vector<FitNode> references, actives;
    int32_t referenceMarks = 0, activeMarks = 0;
    std::vector<PathSegment> segments;
    for (const SelectedPath& selected : paths) {
        if (ReadAllSegments(selected.path, segments) != kNoErr) return std::nullopt;
        float minX = 1e17f, minY = 1e17f, maxX = -1e17f, maxY = -1e17f;
        for (const PathSegment& s : segments) {
            minX = std::min(minX, s.anchor.x);
            minY = std::min(minY, s.anchor.y);
            maxX = std::max(maxX, s.anchor.x);
            maxY = std::max(maxY, s.anchor.y);
        }
        const std::string& title = selected.layerTitle;
        std::vector<FitNode>* table = nullptr;
        int32_t* marks = nullptr;
        if (title == kReferenceMarkLayer) {
            table = &references;
            marks = &referenceMarks;
        } else if (title == kActiveMarkLayer) {
            table = &actives;
            marks = &activeMarks;
        } else {
            continue;
        }
        if (*marks % 2 == 0) {
            FitNode node;
            node.x = RoundToFloat((static_cast<double>(maxX) + minX) / 2);
            node.y = RoundToFloat((static_cast<double>(maxY) + minY) / 2);
            table->push_back(node);
        }
        ++*marks;
    }
    const int32_t referenceCount = referenceMarks / 2;
    const int32_t activeCount = activeMarks / 2;
    references.resize(static_cast<std::size_t>(referenceCount));
    actives.resize(static_cast<std::size_t>(activeCount));
    // A kind with no node leaves its entries as they were.
    if (referenceCount >= 1)
        (void)StoreNodes(lists, start.document, start.dictionary.dictionary, FitListKind::Reference,
                         std::move(references));
    if (activeCount >= 1)
        (void)StoreNodes(lists, start.document, start.dictionary.dictionary, FitListKind::Active, std::move(actives));
    AppendLog({Format("Anzahl Referenzknoten: %d", static_cast<int>(referenceCount)),
               Format("Anzahl Knoten zum Einpassen: %d", static_cast<int>(activeCount))});
    return Format("Referenzknoten: %d, Einpassknoten: %d", static_cast<int>(referenceCount),
                  static_cast<int>(activeCount));
}

std::optional<std::string> FindVectors(FitListStore& lists, double maxLength) {
    StepStart start;
    if (!BeginStep(start)) return std::nullopt;
    DictionaryRef dictionary = start.dictionary.dictionary;
    std::vector<FitNode>* references =
        dictionary != nullptr ? StoredNodes(lists, start.document, dictionary, FitListKind::Reference) : nullptr;
    std::vector<FitNode>* actives =
        dictionary != nullptr ? StoredNodes(lists, start.document, dictionary, FitListKind::Active) : nullptr;
    const int referenceCount = references != nullptr ? static_cast<int>(references->size()) : 0;
    const int activeCount = actives != nullptr ? static_cast<int>(actives->size()) : 0;
    std::string message;
    int vectorCount = 0;
    if (references == nullptr || actives == nullptr) {
        message = references == nullptr && actives == nullptr ? "Weder Ref.- noch Einpassknoten gespeichert!"
                  : references == nullptr                      ? "Es sind keine Referenzknoten gespeichert!"
                                                               : "Es sind keine Einpassknoten gespeichert!";
    } else {
        std::vector<FitVector> vectors = PairNodes(*references, *actives, maxLength);
        vectorCount = static_cast<int>(vectors.size());
        (void)StoreVectors(lists, start.document, dictionary, std::move(vectors));
        for (const FitNode& reference : *references) {
            if (reference.partner < 0) continue;
            const FitNode& active = (*actives)[static_cast<std::size_t>(reference.partner)];
            (void)DrawFitMark(reference.x, reference.y, active.x, active.y, 0, kVectorMark);
        }
        message = Format("Anzahl Vektoren: %d", vectorCount);
    }
    // The entry is written also when lists are missing.
    AppendLog({Format("Anzahl Referenzknoten: %d", referenceCount),
               Format("Anzahl Knoten zum Einpassen: %d", activeCount), Format("Anzahl Vektoren: %d", vectorCount)});
    return message;
}

std::optional<std::string> FitMap(FitListStore& lists, const FitSettings& settings) {
    StepStart start;
    if (!BeginStep(start)) return std::nullopt;
    static const std::vector<FitVector> kNoVectors;
    const std::vector<FitVector>* stored =
        start.dictionary.dictionary != nullptr ? StoredVectors(lists, start.document, start.dictionary.dictionary)
                                               : nullptr;
    const std::vector<FitVector>& vectors = stored != nullptr ? *stored : kNoVectors;
    const int k = static_cast<int>(std::min<std::size_t>(vectors.size(), kMaxVectorsPerPoint));

    std::vector<SelectedPath> selected;
    if (CollectSelectedPathsWithLayers(selected) != kNoErr) return std::nullopt;

    struct Candidate {
        ArtHandle path;
        bool moves;  // not on a marker layer or the work-area layer
    };
    std::vector<Candidate> paths;
    int32_t workAreas = 0;
    FloatRect workArea{0, 0, 0, 0};
    for (const SelectedPath& s : selected) {
        if (s.layerTitle == kWorkAreaLayer) {
            ++workAreas;
            int16_t segments = 0;
            if (sPath->GetPathSegmentCount(s.path, &segments) != kNoErr || segments != 4 ||
                sArt->GetArtBounds(s.path, &workArea) != kNoErr)
                return std::string("Der Arbeitsbereich muss ein Rechteck sein!");
        }
        paths.push_back({s.path, !TitleStartsWith(s.layerTitle, artkit::kMarkerLayerPrefix) &&
                                     !TitleStartsWith(s.layerTitle, "Arbeitsber")});
    }
    if (workAreas >= 2) return Format("%d Arbeitsbereiche!!!", static_cast<int>(workAreas));

    const VectorIndex index(vectors);
    std::vector<FitSlot> scratch;
    scratch.reserve(kMaxVectorsPerPoint);
    auto displace = [&](FloatPoint& point) {
        ComputeFitDisplacement(index, k, settings.actionRadius, scratch, settings.angleRange, settings.damping, point);
    };
    // "Gruppen als Symbole": a symbol is the art on its layer that holds the
    // path (a group with its sub-groups, or a compound path), moved as one by
    // the shift of its centre; a path lying loose on its layer moves with its
    // parent, the layer. Every centre is taken from the artwork before
    // anything moved, so that all points of a symbol move by one shift.
    std::map<ArtHandle, ArtHandle> symbolOf;
    std::map<ArtHandle, FloatPoint> symbolShift;
    if (settings.groupsAsSymbols) {
        for (const Candidate& candidate : paths) {
            if (!candidate.moves) continue;
            ArtHandle symbol = nullptr;
            if (SymbolHolding(candidate.path, symbol) != kNoErr) return std::nullopt;
            symbolOf[candidate.path] = symbol;
            if (symbolShift.count(symbol) != 0) continue;
            FloatRect bounds{0, 0, 0, 0};
            if (sArt->GetArtBounds(symbol, &bounds) != kNoErr) return std::nullopt;
            const FloatPoint centre{RoundToFloat((static_cast<double>(bounds.left) + bounds.right) / 2),
                                    RoundToFloat((static_cast<double>(bounds.top) + bounds.bottom) / 2)};
            FloatPoint moved = centre;
            displace(moved);
            symbolShift[symbol] = FloatPoint{moved.x - centre.x, moved.y - centre.y};
        }
    }

    int elements = 0, points = 0;
    for (const Candidate& candidate : paths) {
        if (!candidate.moves) continue;
        ++elements;
        const FloatPoint shift = settings.groupsAsSymbols ? symbolShift[symbolOf[candidate.path]] : FloatPoint{0, 0};
        int16_t segments = 0;
        if (sPath->GetPathSegmentCount(candidate.path, &segments) != kNoErr) return std::nullopt;
        for (int16_t s = 0; s < segments; ++s) {
            PathSegment segment{};
            int16_t state = kSegmentNotSelected;
            if (sPath->GetPathSegments(candidate.path, s, 1, &segment) != kNoErr ||
                sPath->GetPathSegmentSelected(candidate.path, s, &state) != kNoErr)
                return std::nullopt;
            if (state != kSegmentAnchorSelected) continue;
            if (workAreas == 1) {
                const float x = segment.anchor.x, y = segment.anchor.y;
                if (!(workArea.left < x && x <= workArea.right && workArea.bottom < y && y <= workArea.top)) continue;
            }
            ++points;
            if (settings.groupsAsSymbols) {
                for (FloatPoint* p : {&segment.in, &segment.anchor, &segment.out}) *p = {p->x + shift.x, p->y + shift.y};
            } else {
                for (FloatPoint* p : {&segment.in, &segment.anchor, &segment.out}) displace(*p);
            }
            if (sPath->SetPathSegments(candidate.path, s, 1, &segment) != kNoErr) return std::nullopt;
        }
    }
    const std::string moved = Format("Bewegte Elemente: %d und Punkte: %d", elements, points);
    AppendLog({Format("Anzahl Vektoren: %d", static_cast<int>(vectors.size())), moved});
    return moved;
}

// ---- the palette ------------------------------------------------------------------------------------

void FindReferenceNodes(ItemRef item, NotifierRef notifier) {
    RunListStep(item, notifier, [](FitListStore& lists, DialogRef dialog) {
        return FindReferenceNodes(lists, ReadField(dialog, kReferenceSnapEdit, 0) * kPointsPerMm,
                                  ReadField(dialog, kReferenceRadiusEdit, 0) * kPointsPerMm);
    });
}

void FindActiveNodes(ItemRef item, NotifierRef notifier) {
    RunListStep(item, notifier, [](FitListStore& lists, DialogRef dialog) {
        return FindActiveNodes(lists, ReadField(dialog, kActiveSnapEdit, 0) * kPointsPerMm,
                               ReadField(dialog, kActiveRadiusEdit, 0) * kPointsPerMm);
    });
}

void RereadNodeMarks(ItemRef item, NotifierRef notifier) {
    RunListStep(item, notifier, [](FitListStore& lists, DialogRef) { return RereadNodeMarks(lists); });
}

void FindVectors(ItemRef item, NotifierRef notifier) {
    RunListStep(item, notifier, [](FitListStore& lists, DialogRef dialog) {
        return FindVectors(lists, ReadField(dialog, kMaxLengthEdit, 0) * kPointsPerMm);
    });
}

void FitMap(ItemRef item, NotifierRef notifier) {
    RunListStep(item, notifier, [](FitListStore& lists, DialogRef dialog) {
        FitSettings settings;
        settings.actionRadiusBox = ReadBox(dialog, kActionRadiusBox);
        settings.actionRadius = ReadField(dialog, kActionRadiusEdit, kShortNumberWidth) * kPointsPerMm;
        settings.damping = ReadBox(dialog, kDampingBox);
        settings.angleRange = ReadField(dialog, kAngleRangeEdit, kShortNumberWidth);
        settings.groupsAsSymbols = ReadBox(dialog, kGroupsBox);
        return FitMap(lists, settings);
    });
}

void ValidateLengthField(ItemRef item, NotifierRef notifier) {
    Validate(item, notifier, kLengthBound, 0);
}

void ValidateRadiusField(ItemRef item, NotifierRef notifier) {
    Validate(item, notifier, kRadiusBound, kShortNumberWidth);
}

void ValidateAngleField(ItemRef item, NotifierRef notifier) {
    Validate(item, notifier, kAngleBound, kShortNumberWidth);
}

void SetUpPaletteItems(DialogRef dialog) {
    if (sADMItem == nullptr) return;
    shell::HookItem(dialog, kReferenceButton, FindReferenceNodes);
    shell::HookItem(dialog, kActiveButton, FindActiveNodes);
    shell::HookItem(dialog, kRereadButton, RereadNodeMarks);
    shell::HookItem(dialog, kVectorButton, FindVectors);
    shell::HookItem(dialog, kFitButton, FitMap);
    for (int32_t box : {kActionRadiusBox, kDampingBox, kGroupsBox}) {
        if (ItemRef item = shell::DialogItem(dialog, box); item != nullptr) {
            sADMItem->SetNotifyProc(item, shell::palette::CheckBoxNotify);
            sADMItem->SetBooleanValue(item, 0);
        }
    }
    if (ItemRef line = shell::DialogItem(dialog, kMessageLine); line != nullptr) sADMItem->Show(line, 0);
    struct Edit {
        int32_t id;
        const char* text;
        ItemNotifyProc validate;
    };
    static constexpr Edit kEdits[] = {
        {kReferenceSnapEdit, "0.1", ValidateLengthField},  {kReferenceRadiusEdit, "0.5", ValidateLengthField},
        {kActiveSnapEdit, "0.1", ValidateLengthField},     {kActiveRadiusEdit, "0.5", ValidateLengthField},
        {kMaxLengthEdit, "1.0", ValidateLengthField},      {kActionRadiusEdit, "100.0", ValidateRadiusField},
        {kAngleRangeEdit, "30.0", ValidateAngleField},
    };
    for (const Edit& edit : kEdits) {
        if (ItemRef item = shell::DialogItem(dialog, edit.id); item != nullptr) {
            sADMItem->SetText(item, edit.text);
            sADMItem->SetNotifyProc(item, edit.validate);
        }
    }
}

}  // namespace obrenza

SHELL_MODULE(obrenza::kModule);
