// Classes in the triangle (triangle_classes.hpp): the three modes, the
// frame search, the check of the assignment and the run's entries.
#include "diagram_builders.hpp"
#include "diagram_dialog.hpp"
#include "quenlor.hpp"
#include "regionalisation.hpp"
#include "triangle_classes.hpp"

#include <artkit/selection.hpp>
#include <geometry/geometry.hpp>
#include <geometry/ring_index.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace quenlor {

namespace {

constexpr const char* kErrorTitle = "VRO: Fehler via Dreieck";
constexpr const char* kDoneTitle = "VRO:Klassen via Dreieck";
constexpr const char* kNoClasses = "Es konnten keine Klassen gebildet werden!";
constexpr double kAngle30 = 0.5235987755833333;  // 30 and 60 degrees in radians
constexpr double kAngle60 = 1.0471975511666667;

// The error dialog under its name, then the entry of the given lines.
ErrorCode Refuse(PluginRef plugin, const char* name, std::initializer_list<const char*> lines) {
    ShowRunErrorDialog(plugin, name);
    MessageLogEntry entry(kErrorTitle, kDiagramMessageLogBufferSize);
    for (const char* line : lines) entry.AddLineText(line);
    AppendMessageLogEntry(entry);
    return kNoErr;
}

LocationRecord& At(std::vector<LocationRecord>& records, int32_t i) {
    return records[static_cast<std::size_t>(i)];
}

// ---- mode 0 -------------------------------------------------------------

// The first selected path named "Frame" on a layer titled "VRO triangle"
// that makes a frame: two anchors at least and a positive, finite side.
ErrorCode FindFrame(TriangleFrame& frame, bool& found) {
    found = false;
    if (!sArt || !sArtSet || !sPath || !sLayer) return kSuiteNotFound;
    artkit::ArtSetGuard set;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&set.set, artkit::kArtKindPath, &count, 0)) return err;
    std::string name, title;
    for (int32_t k = 0; k < count; ++k) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set.set, k, &art)) return err;
        if (ErrorCode err = ReadArtName(art, name)) return err;
        if (name != kTriangleFrameName) continue;
        if (ErrorCode err = ReadLayerTitleOfArt(art, title)) return err;
        if (title != kTriangleLayerTitle) continue;
        int16_t segments = 0;
        if (ErrorCode err = sPath->GetPathSegmentCount(art, &segments)) return err;
        if (segments < 2) continue;
        PathSegment corners[2]{};
        if (ErrorCode err = sPath->GetPathSegments(art, 0, 2, corners)) return err;
        const TriangleFrame candidate{corners[0].anchor.x, corners[0].anchor.y,
                                      static_cast<double>(corners[1].anchor.x) - corners[0].anchor.x};
        if (!(candidate.a > 0.0) || !std::isfinite(candidate.a) || !std::isfinite(candidate.y0)) continue;
        frame = candidate;
        found = true;
        return kNoErr;
    }
    return kNoErr;
}

// The symbol at p: a circle of radius s / 2, or a cross of two open paths,
// in the group, stroked black s / 10 wide.
ErrorCode DrawSymbol(const DiagramCanvas& canvas, ArtHandle group, FloatPoint p, int32_t form, double s) {
    const double h = s / 2.0;
    auto point = [&](double dx, double dy) {
        return FloatPoint{static_cast<float>(p.x + dx), static_cast<float>(p.y + dy)};
    };
    ArtHandle path = nullptr;
    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, group, path)) return err;
    if (ErrorCode err = canvas.SetBlackStroke(path, s / 10.0)) return err;
    if (form == 1) return canvas.SetCircle(path, p, h);
    const bool orthogonal = form == 2;
    const FloatPoint first[2] = {orthogonal ? point(-h, 0) : point(-h, -h), orthogonal ? point(h, 0) : point(h, h)};
    const FloatPoint second[2] = {orthogonal ? point(0, -h) : point(h, -h), orthogonal ? point(0, h) : point(-h, h)};
    if (ErrorCode err = canvas.SetPolygon(path, first, false)) return err;
    ArtHandle other = nullptr;
    if (ErrorCode err = canvas.NewPath(kPlaceInsideOnTop, group, other)) return err;
    if (ErrorCode err = canvas.SetBlackStroke(other, s / 10.0)) return err;
    return canvas.SetPolygon(other, second, false);
}

// Layer "VRO triangle areas" below "VRO diagrams" when it is missing.
ErrorCode EnsureAreasLayer() {
    LayerHandle diagrams = nullptr, areas = nullptr;
    sLayer->GetLayerByTitle(&diagrams, kDiagramLayerTitle);
    sLayer->GetLayerByTitle(&areas, kTriangleAreasLayerTitle);
    if (areas != nullptr) return kNoErr;
    if (ErrorCode err = sLayer->InsertLayer(diagrams, kPlaceBelow, &areas)) return err;
    return sLayer->SetLayerTitle(areas, kTriangleAreasLayerTitle);
}

ErrorCode CreateSymbols(const DiagramRequest& request, TriangleRun& run) {
    const LocationTable& table = request.table;
    const DiagramParameters& parameters = request.parameters;
    if (table.ValueCount() != 3)
        return Refuse(request.plugin, "Datenfehler", {kNoClasses, "Die Daten enthalten k e i n e Tripelwerte!"});
    TriangleFrame frame;
    bool found = false;
    if (ErrorCode err = FindFrame(frame, found)) return err;
    if (!found)
        return Refuse(request.plugin, "Fehler mit Dreieck",
                      {kNoClasses, "Entweder fehlt das Dreieck oder dieses ge-",
                       "hoert nicht mehr zum Layer:<VRO triangle>", "oder es fehlt das Referenz-Path: <Frame>",
                       "oder es wurde nicht genuegend selektiert!"});

    LayerHandle diagrams = nullptr;
    sLayer->GetLayerByTitle(&diagrams, kDiagramLayerTitle);
    sLayer->SetCurrentLayer(diagrams);
    DiagramCanvas canvas;
    if (ErrorCode err = canvas.Begin()) return err;

    const int32_t n = table.LocationCount();
    auto copy = std::make_unique<TrianglePositionTable>();
    copy->importSerial = run.importSerial;
    copy->locationCount = n;
    copy->records.assign(table.records.begin(), table.records.begin() + n + 1);
    int32_t made = 0;
    for (int32_t i = 1; i <= n; ++i) {
        LocationRecord& position = At(copy->records, i);
        FloatPoint p{};
        const bool placed = TrianglePoint(frame, position, p);
        position.values[0] = 0.0;
        position.values[1] = 0.0;
        if (!placed) {
            position.x = position.y = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        ArtHandle group = nullptr;
        if (ErrorCode err = canvas.NewDiagramGroup(GroupName(position, ColonNumber(position.total)), group)) return err;
        if (ErrorCode err = DrawSymbol(canvas, group, p, parameters.triangleSymbolForm, parameters.triangleSymbolSize))
            return err;
        position.x = p.x;
        position.y = p.y;
        ++made;
    }
    if (ErrorCode err = EnsureAreasLayer()) return err;

    // Complete: it replaces the previous copy.
    TriangleStore& store = run.store;
    if (++store.lastSerial == 0) store.lastSerial = 1;
    copy->serial = store.lastSerial;
    delete store.copy;
    store.copy = copy.release();
    run.madeToken = store.copy->serial;

    MessageLogEntry entry(kDoneTitle, kDiagramMessageLogBufferSize);
    entry.AddLine("%d Symbole erfolgreich erzeugt", made);
    AppendMessageLogEntry(entry);
    return kNoErr;
}

// ---- modes 1 and 2 --------------------------------------------------------

// The copy that modes 1 and 2 may use, or null (the refusal is then shown).
TrianglePositionTable* UsableCopy(const DiagramRequest& request, const TriangleRun& run) {
    TrianglePositionTable* copy = run.store.copy;
    if (copy != nullptr && copy->serial == request.parameters.trianglePositionTable &&
        copy->importSerial == run.importSerial && copy->locationCount == request.table.LocationCount())
        return copy;
    Refuse(request.plugin, "Datenfehler", {kNoClasses, "Zuerst <Symbole erzeugen> fuer diese Daten!"});
    return nullptr;
}

// The entry after modes 1 and 2: the done entry when every location lies in
// exactly one area, otherwise entry E with its warnings.
void ReportAssignment(const DiagramRequest& request, const TrianglePositionTable& copy, MessageLogEntry done) {
    int32_t without = 0, several = 0;
    const char* withoutExample = "";
    const char* severalExample = "";
    for (int32_t j = 1; j <= copy.locationCount; ++j) {
        const LocationRecord& r = copy.records[static_cast<std::size_t>(j)];
        if (r.values[1] == 0.0) {
            ++without;
            withoutExample = r.name;
        } else if (r.values[1] > 1.0) {
            ++several;
            severalExample = r.name;
        }
    }
    if (without == 0 && several == 0) {
        AppendMessageLogEntry(done);
        return;
    }
    MessageLogEntry entry(kErrorTitle, kDiagramMessageLogBufferSize);
    entry.AddLineText("Keine vollstaendige Zuordnung!");
    if (without > 0) {
        entry.AddLine("%d Symbole ohne Zuordnungsflaechen", without);
        entry.AddLine("Zum Beispiel: %s!", withoutExample);
        ShowDiagramNotice(request.plugin, kUnassignedWarningId);
    }
    if (several > 0) {
        entry.AddLine("%d Symbole fallen in mehrere Flaechen", several);
        entry.AddLine("Zum Beispiel: %s!", severalExample);
        ShowDiagramNotice(request.plugin, kSeveralAreasWarningId);
    }
    AppendMessageLogEntry(entry);
}

// The selected closed paths of "VRO triangle areas" in the art set's order,
// as rings of their anchors closed by a copy of the first.
ErrorCode ReadClassAreas(std::vector<std::vector<PathSegment>>& rings) {
    if (!sArt || !sArtSet || !sPath || !sLayer) return kSuiteNotFound;
    artkit::ArtSetGuard set;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&set.set, artkit::kArtKindPath, &count, 0)) return err;
    std::string title;
    std::vector<FloatPoint> outline;
    for (int32_t k = 0; k < count; ++k) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set.set, k, &art)) return err;
        if (ErrorCode err = ReadLayerTitleOfArt(art, title)) return err;
        if (title != kTriangleAreasLayerTitle) continue;
        bool closed = false;
        if (ErrorCode err = ReadClosedOutline(art, closed, outline)) return err;
        if (!closed) continue;
        std::vector<PathSegment>& ring = rings.emplace_back();
        for (const FloatPoint& p : outline) ring.push_back(CornerSegment(p));
        if (!outline.empty()) ring.push_back(CornerSegment(outline.front()));
    }
    return kNoErr;
}

// The anchors' box widened beyond the band within which a prepared ring
// looks closer at a point: outside it every answer is 0.
struct AreaBox {
    double left, right, bottom, top;
};
AreaBox BoxAround(std::span<const PathSegment> ring) {
    AreaBox box{INFINITY, -INFINITY, INFINITY, -INFINITY};
    for (const PathSegment& s : ring) {
        box.left = std::min<double>(box.left, s.anchor.x);
        box.right = std::max<double>(box.right, s.anchor.x);
        box.bottom = std::min<double>(box.bottom, s.anchor.y);
        box.top = std::max<double>(box.top, s.anchor.y);
    }
    const double band = 2.0 * (kAngleSumBandPerLength * std::hypot(box.right - box.left, box.top - box.bottom) +
                               kAngleSumBandAbsolute);
    if (!std::isfinite(band)) return AreaBox{-INFINITY, INFINITY, -INFINITY, INFINITY};
    return AreaBox{box.left - band, box.right + band, box.bottom - band, box.top + band};
}

ErrorCode AssignSymbols(const DiagramRequest& request, TriangleRun& run) {
    TrianglePositionTable* copy = UsableCopy(request, run);
    if (copy == nullptr) return kNoErr;
    if (!sLayer) return kSuiteNotFound;
    LayerHandle areas = nullptr;
    sLayer->GetLayerByTitle(&areas, kTriangleAreasLayerTitle);
    if (areas == nullptr)
        return Refuse(request.plugin, "Zuordnungsflaechen fehlen",
                      {kNoClasses, "Der Layer < VRO triangle areas> fehlt"});

    std::vector<std::vector<PathSegment>> rings;
    if (ErrorCode err = ReadClassAreas(rings)) return err;
    // Area k + 1 holds the points it contains; the last area wins. The
    // symbols' points side by side (locations without symbol left out).
    const int32_t n = copy->locationCount;
    std::vector<FloatPoint> points;
    std::vector<int32_t> placed;
    for (int32_t j = 1; j <= n; ++j) {
        const LocationRecord& r = At(copy->records, j);
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        points.push_back(FloatPoint{r.x, r.y});
        placed.push_back(j);
    }
    // By x, so that an area visits only the points across its box.
    std::vector<uint32_t> byX(points.size());
    std::iota(byX.begin(), byX.end(), 0u);
    std::sort(byX.begin(), byX.end(), [&](uint32_t a, uint32_t b) { return points[a].x < points[b].x; });
    std::vector<double> classes(static_cast<std::size_t>(n) + 1, 0.0), hits(classes.size(), 0.0);
    for (std::size_t k = 0; k < rings.size(); ++k) {
        if (rings[k].empty()) continue;
        const PreparedRing ring(rings[k], AngleSumRule::kClosedPolygon);
        const AreaBox box = BoxAround(rings[k]);
        auto m = std::lower_bound(byX.begin(), byX.end(), box.left,
                                  [&](uint32_t i, double x) { return points[i].x < x; });
        for (; m != byX.end() && points[*m].x <= box.right; ++m) {
            const FloatPoint q = points[*m];
            if (q.y < box.bottom || q.y > box.top || ring.Contains(q.x, q.y) == 0) continue;
            const auto j = static_cast<std::size_t>(placed[*m]);
            classes[j] = static_cast<double>(k + 1);
            hits[j] += 1.0;
        }
    }
    for (int32_t j = 1; j <= n; ++j) {
        At(copy->records, j).values[0] = classes[static_cast<std::size_t>(j)];
        At(copy->records, j).values[1] = hits[static_cast<std::size_t>(j)];
    }

    MessageLogEntry done(kDoneTitle, kDiagramMessageLogBufferSize);
    done.AddLine("%d Symbole erfolgreich zugeordnet", n);
    ReportAssignment(request, *copy, done);
    return kNoErr;
}

ErrorCode StoreClassValues(const DiagramRequest& request, TriangleRun& run) {
    const TrianglePositionTable* copy = UsableCopy(request, run);
    if (copy == nullptr) return kNoErr;
    LocationTable& table = request.table;
    const int32_t n = copy->locationCount;
    for (int32_t j = 1; j <= n; ++j)
        At(table.records, j).values[0] = copy->records[static_cast<std::size_t>(j)].values[0];
    table.header().x = 1.0f;

    MessageLogEntry done(kDoneTitle, kDiagramMessageLogBufferSize);
    done.AddLine("%d Symbole erfolgreich gespeichert", n);
    done.AddLineText("Urspruengliche Daten sind ueberschrieben!");
    ReportAssignment(request, *copy, done);
    return kNoErr;
}

}  // namespace

void ReleaseTriangleStore(TriangleStore& store) {
    delete store.copy;
    store.copy = nullptr;
    store.lastSerial = 0;
}

bool TrianglePoint(const TriangleFrame& frame, const LocationRecord& location, FloatPoint& point) {
    const double t = location.total;
    if (t == 0.0 || !std::isfinite(t)) return false;
    const double p = location.values[0], r = location.values[2], a = frame.a;
    point.x = static_cast<float>(frame.x0 + a * r / t + std::sin(kAngle30) * a * p / t);
    point.y = static_cast<float>(frame.y0 + std::sin(kAngle60) * a * p / t);
    return true;
}

ErrorCode RunTriangleClasses(const DiagramRequest& request, TriangleRun& run) {
    switch (request.parameters.triangleMode) {
        case 0: return CreateSymbols(request, run);
        case 1: return AssignSymbols(request, run);
        case 2: return StoreClassValues(request, run);
        default: return kNoErr;
    }
}

ErrorCode BuildTriangleClasses(const DiagramRequest& request) {
    QuenlorGlobals* globals = shell::GlobalsAs<QuenlorGlobals>();
    if (globals == nullptr) return kNoErr;
    TriangleRun run{globals->triangle, globals->importSerial, 0};
    const ErrorCode result = RunTriangleClasses(request, run);
    // The block names the new copy; it is read again now, as host calls may
    // have moved it.
    void* block = nullptr;
    int32_t size = 0;
    if (run.madeToken != 0 && request.parameterHandle != nullptr && sMdMemory != nullptr &&
        sMdMemory->GetHandleSize(request.parameterHandle, &size) == kNoErr &&
        size >= static_cast<int32_t>(sizeof(DiagramParameters)) &&
        sMdMemory->GetPointer(request.parameterHandle, &block) == kNoErr && block != nullptr)
        static_cast<DiagramParameters*>(block)->trianglePositionTable = run.madeToken;
    return result;
}

}  // namespace quenlor
