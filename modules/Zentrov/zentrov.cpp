#include "zentrov.hpp"

#include <artkit/selection.hpp>
#include <geometry/bezier.hpp>
#include <messagelog/message_log.hpp>
#include <shell/class/live_effect_shell.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <limits>

namespace zentrov {
namespace {

ErrorCode WritePolyline(ArtHandle path, bool closed, const std::vector<FloatPoint>& points) {
    if (points.size() > static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) return kBadParameter;
    std::vector<PathSegment> segments;
    segments.reserve(points.size());
    for (const FloatPoint& p : points) segments.push_back(PathSegment{p, p, p, 1});
    if (ErrorCode err = sPath->SetPathSegmentCount(path, 0)) return err;
    if (ErrorCode err = sPath->SetPathSegments(path, 0, static_cast<int16_t>(segments.size()), segments.data()))
        return err;
    if (closed)
        if (ErrorCode err = sPath->SetPathClosed(path, 1)) return err;
    return kNoErr;
}

}  // namespace

ZentrovParameters ClampedForRun(const ZentrovParameters& parameters) {
    ZentrovParameters p = parameters;
    p.pointsPerSegment = std::clamp(p.pointsPerSegment, kMinPointsPerSegment, kMaxPointsPerSegment);
    if (p.allowedDeviation > 0.0f) p.allowedDeviation = std::clamp(p.allowedDeviation, kMinDeviation, kMaxDeviation);
    return p;
}

ConversionResult BuildPolyline(std::span<const CurveAnchorRecord> records, int16_t segmentCount, bool closed,
                               float allowedDeviation, int32_t m, std::span<SubdivisionPoint> samples,
                               std::vector<FloatPoint>& points, int32_t pointListCapacity) {
    points.clear();
    const int32_t n = segmentCount;
    // An open path needs two anchors for a piece; rewriting one without a
    // piece would remove its anchor.
    if (n <= 0 || (!closed && n < 2)) return ConversionResult::kUnchanged;
    const int32_t pieces = closed ? n : n - 1;
    if (m < 1 || samples.size() < static_cast<std::size_t>(m) + 1 ||
        records.size() < static_cast<std::size_t>(pieces) + 1)
        return ConversionResult::kUnchanged;
    const std::span<SubdivisionPoint> piece = samples.first(static_cast<std::size_t>(m) + 1);
    for (int32_t k = 0; k < pieces; ++k) {
        const CurveAnchorRecord& a = records[static_cast<std::size_t>(k)];
        const CurveAnchorRecord& b = records[static_cast<std::size_t>(k) + 1];
        SubdivideBezier(BezierPiece{a.in, a.anchor, a.out, b.in, b.anchor, b.out}, piece, m);
        piece[static_cast<std::size_t>(m)].anchor = b.anchor;
        int32_t last = m;
        if (allowedDeviation > 0.0f) ThinPolyline(piece, last, allowedDeviation);
        // Sample `last` is the next piece's sample 0.
        for (int32_t i = 0; i < last; ++i) points.push_back(piece[static_cast<std::size_t>(i)].anchor);
        if (!closed && k == pieces - 1) points.push_back(b.anchor);
        if (static_cast<int64_t>(points.size()) >= static_cast<int64_t>(pointListCapacity) - m)
            return ConversionResult::kFull;
    }
    return ConversionResult::kConverted;
}

ReadResult FilterAlgorithms::ReadPathAnchors(ArtHandle path, AnchorTable& table, std::vector<CurvePathRecord>& paths,
                                             std::vector<PathSegment>& scratch, int32_t anchorLimit,
                                             ErrorCode* error) {
    auto failed = [&](ErrorCode err) {
        if (error != nullptr) *error = err;
        return kPathServiceError;
    };
    int16_t n = 0;
    int32_t closed = 0;
    if (ErrorCode err = sPath->GetPathSegmentCount(path, &n)) return failed(err);
    if (ErrorCode err = sPath->GetPathClosed(path, &closed)) return failed(err);
    n = std::max<int16_t>(n, 0);
    scratch.resize(static_cast<std::size_t>(n));
    if (n > 0)
        if (ErrorCode err = sPath->GetPathSegments(path, 0, n, scratch.data())) return failed(err);
    const int64_t q = static_cast<int64_t>(table.size());
    if (n > 0 && q + n - 1 >= anchorLimit) return kAnchorLimitReached;

    for (const PathSegment& s : scratch) table.push_back(CurveAnchorRecord{s.in, s.anchor, s.out});
    // A closed path's last piece runs to a copy of its first record.
    if (closed != 0 && n > 0) table.push_back(table[static_cast<std::size_t>(q)]);
    paths.push_back(CurvePathRecord{path, closed != 0 ? 1 : 0, n, static_cast<int32_t>(q)});
    return kPathRecorded;
}

ConversionResult FilterAlgorithms::ConvertPathToPolyline(const CurvePathRecord& record, const AnchorTable& table,
                                                         float allowedDeviation, int32_t m,
                                                         std::span<SubdivisionPoint> samples,
                                                         std::vector<FloatPoint>& points, int32_t pointListCapacity,
                                                         int32_t& pointsWritten, ErrorCode* error) {
    const std::size_t first = static_cast<std::size_t>(std::max(record.firstRecord, 0));
    const std::span<const CurveAnchorRecord> records =
        first <= table.size() ? std::span<const CurveAnchorRecord>(table).subspan(first)
                              : std::span<const CurveAnchorRecord>();
    const ConversionResult result = BuildPolyline(records, record.segmentCount, record.closed != 0, allowedDeviation,
                                                  m, samples, points, pointListCapacity);
    if (result != ConversionResult::kConverted) return result;
    const ErrorCode err = WritePolyline(record.path, record.closed != 0, points);
    if (err != kNoErr) {
        if (error != nullptr) *error = err;
        return result;
    }
    pointsWritten += static_cast<int32_t>(points.size());
    return result;
}

ErrorCode ConvertSelection(const ZentrovParameters& block, RunCounts* counts, Capacities capacities) {
    if (sPath == nullptr || sArt == nullptr || sArtSet == nullptr || sUser == nullptr) return kSuiteNotFound;
    const ZentrovParameters parameters = ClampedForRun(block);

    artkit::ArtSetGuard objects;
    int32_t objectCount = 0;
    int32_t segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectionForRun(&objects.set, artkit::kArtKindPathsGroupsCompounds, &objectCount, &segmentTotal))
        return err;

    // The table holds the records actually read: one per anchor, plus one
    // per closed path; the reservation is a first guess.
    AnchorTable table;
    table.reserve(static_cast<std::size_t>(std::max(segmentTotal, 0)) + static_cast<std::size_t>(objectCount));
    std::vector<CurvePathRecord> paths;
    paths.reserve(static_cast<std::size_t>(objectCount));
    std::vector<PathSegment> scratch;

    // Reading pass: every object is visited; groups and compound paths are
    // passed over, their member paths are objects of the set themselves.
    bool stop = false;
    for (int32_t i = 0; i < objectCount; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(objects.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type == kPathArt) {
            ErrorCode err = kNoErr;
            const ReadResult read =
                FilterAlgorithms::ReadPathAnchors(art, table, paths, scratch, capacities.anchorLimit, &err);
            if (read == kAnchorLimitReached) stop = true;
            if (read == kPathServiceError) return err;
        }
        sUser->UpdateProgress(0, 0);
        if (sUser->Cancel() != 0) return kCancelled;
    }

    // Writing pass: path after path until the stop rule applies.
    const int32_t m = parameters.pointsPerSegment + 1;
    std::vector<SubdivisionPoint> samples(kSampleBufferSize);
    std::vector<FloatPoint> points;
    points.reserve(static_cast<std::size_t>(std::max(capacities.pointListCapacity, 0)));
    int32_t written = 0;
    int32_t converted = 0;
    int32_t leftByFullList = 0;
    if (!stop) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            ErrorCode err = kNoErr;
            const ConversionResult result =
                FilterAlgorithms::ConvertPathToPolyline(paths[i], table, parameters.allowedDeviation, m, samples,
                                                        points, capacities.pointListCapacity, written, &err);
            if (err != kNoErr) return err;
            if (result == ConversionResult::kFull) {
                // This path and every later one keep their geometry.
                leftByFullList = static_cast<int32_t>(paths.size() - i);
                break;
            }
            if (result == ConversionResult::kConverted) ++converted;
        }
    }

    // The entry counts what the document shows: the paths that became polylines.
    MessageLogEntry entry("Bezier To Line");
    entry.AddLine("Anzahl bearbeiteter Paths: %d", static_cast<int>(converted));
    if (leftByFullList > 0)
        entry.AddLine("davon wegen voller Punktliste unver\xE4" "ndert: %d", static_cast<int>(leftByFullList));
    entry.AddLine("Anzahl Bezier- Segmente: %d", segmentTotal);
    entry.AddLine("Anzahl interpolierter Punkte: %d", written);
    AppendMessageLogEntry(entry);

    if (counts != nullptr) *counts = RunCounts{converted, leftByFullList, segmentTotal, written};
    return kNoErr;
}

EffectRun::EffectRun(const ZentrovParameters& parameters, Capacities capacities)
    : parameters_(ClampedForRun(parameters)), capacities_(capacities), samples_(kSampleBufferSize) {}

ErrorCode EffectRun::ConvertPath(ArtHandle path) {
    if (full_) return kNoErr;  // the walk runs on without writing
    if (sPath == nullptr) return kSuiteNotFound;
    table_.clear();
    paths_.clear();
    ErrorCode err = kNoErr;
    const ReadResult read =
        FilterAlgorithms::ReadPathAnchors(path, table_, paths_, scratch_, capacities_.anchorLimit, &err);
    if (read == kPathServiceError) return err;
    if (read != kPathRecorded) return kNoErr;
    const ConversionResult result = FilterAlgorithms::ConvertPathToPolyline(
        paths_.front(), table_, parameters_.allowedDeviation, parameters_.pointsPerSegment + 1, samples_, points_,
        capacities_.pointListCapacity, pointsWritten_, &err);
    if (err != kNoErr) return err;
    if (result == ConversionResult::kFull) full_ = true;
    return kNoErr;
}

ErrorCode ConvertEffectArt(ArtHandle input, const ZentrovParameters& parameters, Capacities capacities) {
    EffectRun run(parameters, capacities);
    return WalkEffectPaths(input, [&run](ArtHandle path) { return run.ConvertPath(path); });
}

// ---- the dialog -------------------------------------------------------------------

ErrorCode InitZentrovDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    const auto* record = static_cast<const ZentrovParameters*>(sADMDialog->GetUserData(dialog));
    if (ItemRef deviation = sADMDialog->GetItem(dialog, kDeviationItem)) {
        sADMItem->SetUnits(deviation, kUnitsMillimetres);
        sADMItem->SetMinFloatValue(deviation, kMinDeviation);
        sADMItem->SetMaxFloatValue(deviation, kMaxDeviation);
        sADMItem->SetFloatValue(deviation, record != nullptr ? record->allowedDeviation : kDefaultDeviation);
        sADMItem->Activate(deviation, 1);
        sADMItem->SelectAll(deviation);
    }
    if (ItemRef points = sADMDialog->GetItem(dialog, kPointsItem)) {
        sADMItem->SetUnits(points, kUnitsNone);
        sADMItem->SetPrecision(points, 0);
        sADMItem->SetMinFloatValue(points, static_cast<float>(kMinPointsPerSegment));
        sADMItem->SetMaxFloatValue(points, static_cast<float>(kMaxPointsPerSegment));
        sADMItem->SetIntValue(points, record != nullptr ? record->pointsPerSegment : kDefaultPointsPerSegment);
    }
    if (ItemRef ok = sADMDialog->GetItem(dialog, kDialogOK)) sADMItem->SetNotifyProc(ok, ReadZentrovDialog);
    return kNoErr;
}

void ReadZentrovDialog(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr || sADMDialog == nullptr) return;
    sADMItem->DefaultNotify(item, notifier);
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* record = static_cast<ZentrovParameters*>(sADMDialog->GetUserData(dialog));
    if (record == nullptr) return;
    if (ItemRef deviation = sADMDialog->GetItem(dialog, kDeviationItem))
        record->allowedDeviation = sADMItem->GetFloatValue(deviation);
    if (ItemRef points = sADMDialog->GetItem(dialog, kPointsItem))
        record->pointsPerSegment = sADMItem->GetIntValue(points);
}

}  // namespace zentrov
