#include "ulmeric.hpp"

#include <artkit/layers.hpp>
#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/suites.hpp>

#include <cmath>
#include <cstdio>

namespace ulmeric {
namespace {

constexpr int32_t kSideItem = 4;
constexpr int32_t kSubdivisionItem = 6;
constexpr int32_t kSubdivisionMenu = 800;
constexpr int32_t kNoticeTextItem = 151;
constexpr float kSmallestSide = 10.0f * kPointsPerMillimetre;
constexpr float kLargestSide = 1000.0f * kPointsPerMillimetre;

constexpr int32_t kChoices[] = {5, 10, 20, 25, 40, 50, 100};

TrianglePath GridLine(const char* family, int32_t j, int32_t n, int32_t choice, double side) {
    char name[32];
    std::snprintf(name, sizeof name, "%s %3d", family, (j + 1) * (100 / n));
    return TrianglePath{name, GridStrokeWidth(choice, j, side), {}};
}

ErrorCode NewStrokedPath(ArtHandle group, const TrianglePath& source) {
    ArtHandle path = nullptr;
    if (ErrorCode err = sArt->NewArt(kPathArt, kPlaceInsideOnBottom, group, &path)) return err;
    std::vector<PathSegment> segments;
    segments.reserve(source.anchors.size());
    for (const FloatPoint& p : source.anchors) segments.push_back(PathSegment{p, p, p, 1});
    const auto count = static_cast<int16_t>(segments.size());
    if (ErrorCode err = sPath->SetPathSegmentCount(path, count)) return err;
    if (ErrorCode err = sPath->SetPathSegments(path, 0, count, segments.data())) return err;
    if (ErrorCode err = sPath->SetPathClosed(path, 0)) return err;

    PathStyle style{};
    if (ErrorCode err = sPathStyle->GetDefaultPathStyle(&style)) return err;
    style.fillPaint = 0;
    style.strokePaint = 1;
    style.stroke.color = Color{};
    style.stroke.color.kind = kProcessColor;
    style.stroke.color.cmyk = CMYKColor{0.0f, 0.0f, 0.0f, 1.0f};
    style.stroke.width = static_cast<float>(source.strokeWidth);
    if (ErrorCode err = sPathStyle->SetPathStyle(path, &style)) return err;
    return sArt->SetArtName(path, source.name.c_str());
}

}  // namespace

void WriteDefaults(void* block) {
    auto* p = static_cast<TriangleParameters*>(block);
    p->sideLength = 100.0f * kPointsPerMillimetre;
    p->subdivisionChoice = 2;
    p->reserved = kPointsPerMillimetre;
    p->centreX = 100.0f * kPointsPerMillimetre;
    p->centreY = 100.0f * kPointsPerMillimetre;
}

int32_t Subdivisions(int32_t choice) {
    return choice >= 1 && choice <= 7 ? kChoices[choice - 1] : 1;
}

double GridStrokeWidth(int32_t choice, int32_t j, double side) {
    // Every fifth line is stronger; from 40 subdivisions on every tenth is
    // the strongest, every fifth between them middle, the rest finest.
    const bool fifth = (j + 1) % 5 == 0;
    if (choice == 1) return side / 500;
    if (choice >= 2 && choice <= 4) return fifth ? side / 500 : side / 1000;
    if ((j + 1) % 10 == 0) return side / 500;
    return fifth ? side / 1000 : side / 1500;
}

std::vector<TrianglePath> TrianglePaths(const TriangleParameters& parameters) {
    const double s = parameters.sideLength;
    const int32_t choice = parameters.subdivisionChoice;
    const int32_t n = Subdivisions(choice);
    const double h = s * std::sin(1.0471975511666667);
    const double x0 = parameters.centreX - s / 2;
    const double y0 = parameters.centreY - std::tan(0.5235987755833333) * s / 2;
    const auto at = [](double x, double y) { return FloatPoint{static_cast<float>(x), static_cast<float>(y)}; };

    std::vector<TrianglePath> paths;
    paths.push_back({kFrameName, s / 300, {at(x0, y0), at(x0 + s, y0), at(x0 + s / 2, y0 + h), at(x0, y0)}});
    for (int32_t j = 0; j + 2 <= n; ++j) {
        TrianglePath line = GridLine("toTop", j, n, choice, s);
        for (int32_t k = 0; k <= n - j - 1; ++k) line.anchors.push_back(at(x0 + (j + 1) * s / (2 * n) + k * s / n, y0 + (j + 1) * h / n));
        paths.push_back(std::move(line));
    }
    for (int32_t j = 0; j + 2 <= n; ++j) {
        TrianglePath line = GridLine("toRight", j, n, choice, s);
        for (int32_t k = 0; k <= n - j - 1; ++k)
            line.anchors.push_back(at(x0 + (j + 1) * s / n + k * s / (2 * n), y0 + k * h / n));
        paths.push_back(std::move(line));
    }
    for (int32_t j = 0; j + 2 <= n; ++j) {
        TrianglePath line = GridLine("toLeft", j, n, choice, s);
        for (int32_t k = 0; k <= n - j - 1; ++k)
            line.anchors.push_back(at(x0 + s - (j + 1) * s / n - k * s / (2 * n), y0 + k * h / n));
        paths.push_back(std::move(line));
    }
    return paths;
}

ErrorCode DrawTriangle(const TriangleParameters& parameters) {
    LayerHandle layer = nullptr;
    if (ErrorCode err = artkit::FindOrInsertLayer(kTriangleTitle, nullptr, kPlaceAboveAll, &layer)) return err;
    ArtHandle layerGroup = nullptr;
    if (ErrorCode err = sArt->GetFirstArtOfLayer(layer, &layerGroup)) return err;
    ArtHandle group = nullptr;
    if (ErrorCode err = sArt->NewArt(kGroupArt, kPlaceInsideOnTop, layerGroup, &group)) return err;
    if (ErrorCode err = sArt->SetArtName(group, kTriangleTitle)) return err;
    for (const TrianglePath& path : TrianglePaths(parameters))
        if (ErrorCode err = NewStrokedPath(group, path)) return err;

    const int32_t n = Subdivisions(parameters.subdivisionChoice);
    MessageLogEntry entry("Dreieck f. Klassenbildung");
    entry.AddLine("Anzahl Unterteilungen: %d", n);
    entry.AddLine("Anzahl Dreiecksfelder: %d", n * n);
    AppendMessageLogEntry(entry);
    return kNoErr;
}

ErrorCode RunTriangleParameterDialog(FilterMessage* message) {
    artkit::ArtSetGuard selected;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selected.set, artkit::kArtKindPath, &count, 0)) return err;
    ArtHandle path = nullptr;
    FloatRect bounds{};
    for (int32_t i = 0; i < count; ++i) {
        if (ErrorCode err = sArtSet->IndexArtSet(selected.set, i, &path)) return err;
        if (ErrorCode err = sArt->GetArtBounds(path, &bounds)) return err;
    }
    if (count != 1) {
        if (sADMDialog)
            sADMDialog->Modal(message->d.plugin, "", kSelectNoticeId, kDialogModal,
                              shell::InitNoticeDialog<kNoticeTextItem>, nullptr, 0);
        return kCancelled;
    }
    if (ErrorCode err = shell::RunParameterDialog(message)) return err;
    auto* block = shell::ParameterBlockAs<TriangleParameters>(message);
    if (!block) return kOutOfMemory;
    block->centreX = static_cast<float>((static_cast<double>(bounds.left) + bounds.right) / 2);
    block->centreY = static_cast<float>((static_cast<double>(bounds.top) + bounds.bottom) / 2);
    return sArt->DisposeArt(path);
}

ErrorCode InitTriangleDialog(DialogRef dialog) {
    const auto p = shell::DialogBlockOrDefaults<TriangleParameters>(dialog, WriteDefaults);
    shell::SetUpPopup(dialog, kSubdivisionItem, kSubdivisionMenu, p.subdivisionChoice - 1);
    if (ItemRef field = shell::DialogItem(dialog, kSideItem); field && sADMItem) {
        sADMItem->SetUnits(field, kUnitsMillimetres);
        sADMItem->SetMinFloatValue(field, kSmallestSide);
        sADMItem->SetMaxFloatValue(field, kLargestSide);
    }
    shell::SetUpEditValue(dialog, kSideItem, p.sideLength);
    shell::HookItem(dialog, kDialogOK, ReadTriangleDialog);
    return kNoErr;
}

void ReadTriangleDialog(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (!item || !sADMItem) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* block = shell::DialogBlock<TriangleParameters>(dialog);
    if (!block) return;
    block->subdivisionChoice = shell::ReadActiveEntry(shell::DialogItem(dialog, kSubdivisionItem)) + 1;
    if (ItemRef field = shell::DialogItem(dialog, kSideItem)) block->sideLength = sADMItem->GetFloatValue(field);
}

namespace {

constexpr shell::ModuleDescription kModule{
    .pluginName = "Ulmeric",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 16394,
    .filterStringBound = 16402,
    .filterName = "Ulmeric Filter",
    .parameters = {.blockSize = sizeof(TriangleParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Triangle Plug-in Dialog",
                   .init = InitTriangleDialog},
    .hooks = {.runParameterDialog = RunTriangleParameterDialog,
              .runFilter = shell::RunOnParametersOrDefaults<TriangleParameters, WriteDefaults, DrawTriangle>},
};

}  // namespace
}  // namespace ulmeric

SHELL_MODULE(ulmeric::kModule);
