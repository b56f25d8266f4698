// The run of the smooth-line-width filter: reading the selection, writing
// each chain's segments as new paths, deleting the replaced sources, and the
// parameter dialog.
#include "varnesk.hpp"

#include <artkit/selection.hpp>
#include <geometry/bezier.hpp>
#include <geometry/corner.hpp>
#include <geometry/float_rounding.hpp>
#include <messagelog/message_log.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cmath>

namespace varnesk {
namespace {

// Art the run made at the top of its layer group: a group of pieces, or a
// piece when pieces are not grouped; and the source path it was made from.
struct MadeArt {
    ArtHandle art;
    int32_t source;
};

FloatPoint Scaled(FloatPoint anchor, FloatPoint handle, int32_t m) {
    return FloatPoint{RoundToFloat(anchor.x + (static_cast<double>(handle.x) - anchor.x) / m),
                      RoundToFloat(anchor.y + (static_cast<double>(handle.y) - anchor.y) / m)};
}

PathSegment Segment(FloatPoint anchor, FloatPoint in, FloatPoint out) {
    PathSegment s{anchor, in, out, 0};
    s.corner = SegmentCornerFlag(s);
    return s;
}

// Writes the segments of walked chains as new two-anchor paths.
class ChainWriter {
public:
    ChainWriter(WidthNetwork& network, double threshold, bool groupPieces, std::span<SubdivisionPoint> records,
                HostBlockArray<MadeArt>& made, RunCounts& counts)
        : n_(network), threshold_(threshold), group_(groupPieces), records_(records), made_(made), counts_(counts) {}

    ErrorCode Write(std::span<ChainPosition> chain) {
        SmoothChainWidths(chain, n_.paths.span());
        int32_t source = -1;
        ArtHandle parent = nullptr;
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const ChainPosition& a = chain[k];
            const ChainPosition& b = chain[k + 1];
            if (a.pathIndex != source) {
                source = a.pathIndex;
                if (ErrorCode err = OpenSource(source, parent)) return err;
            }
            const double change = std::fabs(static_cast<double>(a.change));
            const int32_t m = PieceCount(change, threshold_);
            if (m <= 1) {
                if (ErrorCode err = MakePiece(parent, source, b.width, Segment(a.point, a.in, a.out),
                                              Segment(b.point, b.in, b.out)))
                    return err;
                continue;
            }
            // Pieces of the segment's Bézier with stepped widths; their
            // handles are the split's, scaled by 1 / m.
            SubdivideBezier(BezierPiece{a.in, a.point, a.out, b.in, b.point, b.out}, records_, m);
            const double step = change / m;
            for (int32_t i = 0; i < m; ++i) {
                const SubdivisionPoint& r = records_[static_cast<std::size_t>(i)];
                const double width = a.change < 0 ? a.width - i * step : a.width + i * step;
                const PathSegment start = Segment(r.anchor, r.anchor, Scaled(r.anchor, r.out, m));
                PathSegment end;
                if (i + 1 < m) {
                    const SubdivisionPoint& e = records_[static_cast<std::size_t>(i) + 1];
                    end = Segment(e.anchor, Scaled(e.anchor, e.in, m), e.anchor);
                } else {
                    end = Segment(b.point, Scaled(b.point, b.in, m), b.point);
                }
                if (ErrorCode err = MakePiece(parent, source, static_cast<float>(width), start, end)) return err;
            }
            counts_.subdivisions += m;
        }
        return kNoErr;
    }

private:
    // The container of a source path's pieces: a new group on top of its
    // layer's group, or that layer group itself.
    ErrorCode OpenSource(int32_t source, ArtHandle& parent) {
        ArtHandle layerGroup = nullptr;
        if (ErrorCode err = sArt->GetFirstArtOfLayer(n_.paths[source].layer, &layerGroup)) return err;
        if (!group_) {
            parent = layerGroup;
            return kNoErr;
        }
        if (ErrorCode err = sArt->NewArt(kGroupArt, kPlaceInsideOnTop, layerGroup, &parent)) return err;
        if (ErrorCode err = made_.PushBack(MadeArt{parent, source})) {
            sArt->DisposeArt(parent);
            return err;
        }
        ++counts_.groups;
        return kNoErr;
    }

    // A piece is a duplicate of the path it is cut from, so that it looks
    // like that path but for its anchors and its width (paint, dashes,
    // markers, class, title and the rest of what the path carries). The
    // first piece of a path duplicates the path; the later ones duplicate
    // the piece before, which holds two anchors, not the whole path again.
    // Pieces are made unselected, as new paths are.
    ErrorCode MakePiece(ArtHandle parent, int32_t source, float width, const PathSegment& start,
                        const PathSegment& end) {
        const ArtHandle from = source == lastSource_ && lastPiece_ != nullptr ? lastPiece_ : n_.paths[source].art;
        ArtHandle path = nullptr;
        if (ErrorCode err = sArt->DuplicateArt(from, kPlaceInsideOnTop, parent, &path)) return err;
        if (!group_)
            if (ErrorCode err = made_.PushBack(MadeArt{path, source})) {
                sArt->DisposeArt(path);
                return err;
            }
        lastSource_ = source;
        lastPiece_ = path;
        if (ErrorCode err = sArt->SetArtUserAttr(path, kArtSelected, 0)) return err;
        PathStyle style{};
        if (ErrorCode err = sPathStyle->GetPathStyle(n_.paths[source].art, &style)) return err;
        style.stroke.width = width;
        if (ErrorCode err = sPathStyle->SetPathStyle(path, &style)) return err;
        if (ErrorCode err = sPath->SetPathSegmentCount(path, 2)) return err;
        const PathSegment segments[2] = {start, end};
        return sPath->SetPathSegments(path, 0, 2, segments);
    }

    WidthNetwork& n_;
    double threshold_;
    bool group_;
    std::span<SubdivisionPoint> records_;
    HostBlockArray<MadeArt>& made_;
    RunCounts& counts_;
    int32_t lastSource_ = -1;  // the source of the piece made last
    ArtHandle lastPiece_ = nullptr;
};

// Disposes of the art made from the sources that pick chooses, newest first.
template <class Pick>
void DisposeMadeArt(const HostBlockArray<MadeArt>& made, Pick pick) {
    for (std::size_t i = made.size(); i-- > 0;)
        if (pick(made[i].source)) sArt->DisposeArt(made[i].art);
}

// Reads the selected open paths of at least two anchors; the user's cancel
// is asked after every art.
ErrorCode ReadSelection(ArtSetHandle set, int32_t count, WidthNetwork& network, RunCounts& counts) {
    HostBlockArray<PathSegment> segments;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        int16_t n = 0;
        int32_t closed = 0;
        if (type == kPathArt) {
            if (ErrorCode err = sPath->GetPathSegmentCount(art, &n)) return err;
            if (ErrorCode err = sPath->GetPathClosed(art, &closed)) return err;
        }
        if (type == kPathArt && n >= 2 && closed == 0) {
            LayerHandle layer = nullptr;
            if (ErrorCode err = sArt->GetLayerOfArt(art, &layer)) return err;
            PathStyle style{};
            if (ErrorCode err = sPathStyle->GetPathStyle(art, &style)) return err;
            if (ErrorCode err = segments.Resize(static_cast<std::size_t>(n))) return err;
            if (ErrorCode err = sPath->GetPathSegments(art, 0, n, segments.data())) return err;
            if (ErrorCode err = AppendPath(network, segments.span(), style.stroke.width, layer, art)) return err;
            ++counts.paths;
            counts.anchors += n;
        }
        if (sUser->Cancel() != 0) return kCancelled;
    }
    return kNoErr;
}

}  // namespace

void WriteDefaults(void* block) {
    auto* p = static_cast<VarneskParameters*>(block);
    p->widthThreshold = kDefaultWidthThreshold;
    p->subdivide = 0;
    p->groupPieces = 0;
}

double WorkingThreshold(const VarneskParameters& parameters) {
    if (parameters.subdivide == 0) return kNoSubdivision;
    float stored = parameters.widthThreshold;
    if (!(stored >= kMinWidthThreshold)) stored = kMinWidthThreshold;  // also a value that is not a number
    stored = std::min(stored, kMaxWidthThreshold);
    return stored / kPointsPerMillimetre;
}

int32_t PieceCount(double a, double t) {
    if (!(a > t)) return 1;
    const double m = std::floor(a / t + 1.0);
    return m >= kMaxPieces ? kMaxPieces : static_cast<int32_t>(m);
}

ErrorCode SmoothSelection(const VarneskParameters& parameters, RunCounts* result) {
    if (sArt == nullptr || sArtSet == nullptr || sPath == nullptr || sPathStyle == nullptr || sUser == nullptr ||
        sBlocks == nullptr)
        return kSuiteNotFound;

    MemHandle matches = nullptr;
    int32_t matchCount = 0;
    int32_t segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectedPaths(&matches, &matchCount, &segmentTotal, 0)) return err;
    if (matches != nullptr && sMdMemory != nullptr) sMdMemory->DisposeHandle(matches);

    artkit::ArtSetGuard selection;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&selection.set, artkit::kArtKindPath, &count, 0)) return err;
    const double threshold = WorkingThreshold(parameters);

    // Reading and joining change nothing; every record of the output is had
    // before the first new path is made, but the list of made art.
    WidthNetwork network;
    const std::size_t paths = static_cast<std::size_t>(std::max(count, 0));
    if (ErrorCode err = network.anchors.Reserve(static_cast<std::size_t>(std::max(segmentTotal, 0)) + 2 * paths + 1))
        return err;
    if (ErrorCode err = network.paths.Reserve(paths)) return err;
    RunCounts counts;
    if (ErrorCode err = ReadSelection(selection.set, count, network, counts)) return err;
    if (ErrorCode err = FindJunctions(network)) return err;
    HostBlockArray<ChainPosition> positions;
    HostBlockArray<SubdivisionPoint> records;
    HostBlockArray<MadeArt> made;
    if (ErrorCode err = positions.Resize(network.anchors.size())) return err;
    if (ErrorCode err = records.Resize(kMaxPieces)) return err;

    ChainWriter writer(network, threshold, parameters.groupPieces != 0, records.span(), made, counts);
    if (ErrorCode err = WalkChains(network, positions.span(),
                                   [&writer](std::span<ChainPosition> chain) { return writer.Write(chain); })) {
        DisposeMadeArt(made, [](int32_t) { return true; });
        return err;
    }

    // The replaced sources go, the last read first (from the bottom of the
    // stacking order up, which leaves the places of those still to go
    // where they were). Should one refuse, it stays, and so does every
    // source not yet deleted: their new paths go instead.
    for (std::size_t p = network.paths.size(); p-- > 0;) {
        if (network.paths[p].state != kPathReplaced) continue;
        if (ErrorCode err = sArt->DisposeArt(network.paths[p].art)) {
            DisposeMadeArt(made, [&network, p](int32_t source) {
                return static_cast<std::size_t>(source) <= p && network.paths[source].state == kPathReplaced;
            });
            return err;
        }
    }

    MessageLogEntry entry("Smooth Line Width");
    entry.AddLine("Anzahl verarbeiteter Paths: %d", counts.paths);
    entry.AddLine("mit %d Segmenten", counts.anchors);
    entry.AddLine("Anzahl Unterteilungen: %d", counts.subdivisions);
    entry.AddLine("zusammengefasst in %d Gruppen", counts.groups);
    if (result != nullptr) *result = counts;
    return AppendMessageLogEntry(entry);
}

// ---- the dialog -------------------------------------------------------------------

namespace {

void EnableWithSubdivision(DialogRef dialog, bool on) {
    for (int32_t id : {kThresholdItem, kGroupItem})
        if (ItemRef item = sADMDialog->GetItem(dialog, id)) sADMItem->Enable(item, on);
}

}  // namespace

ErrorCode InitVarneskDialog(DialogRef dialog) {
    if (dialog == nullptr || sADMDialog == nullptr || sADMItem == nullptr) return kNoErr;
    VarneskParameters defaults{};
    WriteDefaults(&defaults);
    const auto* block = static_cast<const VarneskParameters*>(sADMDialog->GetUserData(dialog));
    const VarneskParameters& p = block != nullptr ? *block : defaults;
    if (ItemRef threshold = sADMDialog->GetItem(dialog, kThresholdItem)) {
        sADMItem->SetUnits(threshold, kUnitsMillimetres);
        sADMItem->SetMinFloatValue(threshold, kMinWidthThreshold);
        sADMItem->SetMaxFloatValue(threshold, kMaxWidthThreshold);
        sADMItem->SetFloatValue(threshold, p.widthThreshold);
        sADMItem->Activate(threshold, 1);
        sADMItem->SelectAll(threshold);
    }
    if (ItemRef subdivide = sADMDialog->GetItem(dialog, kSubdivideItem)) {
        sADMItem->SetUnits(subdivide, kUnitsNone);
        sADMItem->SetIntValue(subdivide, p.subdivide);
    }
    EnableWithSubdivision(dialog, p.subdivide != 0);
    if (ItemRef subdivide = sADMDialog->GetItem(dialog, kSubdivideItem))
        sADMItem->SetNotifyProc(subdivide, OnSubdivideCheckBox);
    if (ItemRef group = sADMDialog->GetItem(dialog, kGroupItem)) {
        sADMItem->SetUnits(group, kUnitsNone);
        sADMItem->SetIntValue(group, p.groupPieces);
    }
    if (ItemRef ok = sADMDialog->GetItem(dialog, kDialogOK)) sADMItem->SetNotifyProc(ok, ReadVarneskDialog);
    return kNoErr;
}

void OnSubdivideCheckBox(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr || sADMDialog == nullptr || sADMNotifier == nullptr) return;
    if (sADMNotifier->IsNotifierType(notifier, kNotifierUserChanged) == 0) return;
    EnableWithSubdivision(sADMItem->GetDialog(item), sADMItem->GetIntValue(item) != 0);
}

void ReadVarneskDialog(ItemRef item, NotifierRef notifier) {
    if (item == nullptr || sADMItem == nullptr || sADMDialog == nullptr) return;
    sADMItem->DefaultNotify(item, notifier);
    DialogRef dialog = sADMItem->GetDialog(item);
    auto* p = static_cast<VarneskParameters*>(sADMDialog->GetUserData(dialog));
    if (p == nullptr) return;
    if (ItemRef threshold = sADMDialog->GetItem(dialog, kThresholdItem))
        p->widthThreshold = sADMItem->GetFloatValue(threshold);
    if (ItemRef subdivide = sADMDialog->GetItem(dialog, kSubdivideItem)) p->subdivide = sADMItem->GetIntValue(subdivide);
    if (ItemRef group = sADMDialog->GetItem(dialog, kGroupItem)) p->groupPieces = sADMItem->GetIntValue(group);
}

}  // namespace varnesk
