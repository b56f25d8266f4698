// Smooth line width: open paths whose ends touch are joined into chains,
// and along each chain the stroke width changes linearly with the distance
// travelled instead of jumping where two paths meet.
//
// The run reads every selected open path of at least two anchors (its
// anchors, its layer and its stroke width), joins path ends that lie less
// than 0.01 point apart in x and in y (also where the paths' anchor boxes
// lie apart), and walks chains from every junction that is not a plain
// two-path joint on one layer: a free end, a branching point, or a joint
// where the layer changes. A chain of at least two paths is replaced: every
// segment becomes a new two-anchor path in its source path's layer with the
// source's style and its own width, a segment whose width changes by more
// than the threshold is cut into stepped pieces, and the source paths are
// deleted. Single-path chains, rings of plain joints, closed paths and
// one-anchor paths stay as they are. Every path joins at most one chain.
//
// All work records come from the host's block allocator and grow with the
// selection; a record that cannot be had ends the run with '!MEM' before
// anything changes. A host error while the new paths are made disposes of
// them all and deletes no source, so no line is ever doubled or lost.
#ifndef VARNESK_VARNESK_HPP
#define VARNESK_VARNESK_HPP

#include <geometry/geometry.hpp>

#include <shell/suites.hpp>

#include <sdk/sdk.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <type_traits>

namespace varnesk {

// The filter's parameter block, kept by the host with the filter.
struct VarneskParameters {
    float widthThreshold;  // points; see WorkingThreshold
    int32_t subdivide;     // 1: segments whose width changes by more than the threshold are cut
    int32_t groupPieces;   // 1: the new paths of each source path go into a new group
};
static_assert(sizeof(VarneskParameters) == 12);
static_assert(offsetof(VarneskParameters, widthThreshold) == 0);
static_assert(offsetof(VarneskParameters, subdivide) == 4);
static_assert(offsetof(VarneskParameters, groupPieces) == 8);

inline constexpr float kDefaultWidthThreshold = 0.5669294f;  // 0.2 mm
inline constexpr float kMinWidthThreshold = 0.002834647f;    // 0.001 mm
inline constexpr float kMaxWidthThreshold = 2.834647f;       // 1 mm
inline constexpr double kPointsPerMillimetre = 2.834647;
// The threshold without subdivision: no change of width reaches it.
inline constexpr double kNoSubdivision = 100000.0;
// Ends closer than this in x and in y meet.
inline constexpr double kJoinTolerance = 0.01;
// The most pieces a segment is cut into (the subdivision's limit).
inline constexpr int32_t kMaxPieces = 8193;

// Writes the defaults into a zero-filled block.
void WriteDefaults(void* block);

// The working threshold t of a run. The stored threshold (points, clamped to
// the dialog's range) is divided by 2.834647, so t is a number of
// millimetres, and it is compared with width changes in points: the default
// 0.2 mm cuts segments whose width changes by more than 0.2 point. Without
// subdivision t is 100000.
double WorkingThreshold(const VarneskParameters& parameters);

// The pieces a segment whose width changes by a is cut into: 1 up to t,
// else the integer part of a / t + 1, at most kMaxPieces.
int32_t PieceCount(double a, double t);

// ---- work records ------------------------------------------------------------------

// One anchor of a qualifying path, in reading order.
struct WidthAnchor {
    int32_t junction;     // the junction that holds this anchor as a path end, -1 for none
    int32_t pathIndex;    // its WidthPath
    float segmentLength;  // distance to the next anchor of its path; 0 for the last
    float width;          // the stroke width of its path
    FloatPoint in;
    FloatPoint point;
    FloatPoint out;
};

enum PathState : int16_t {
    kPathRead = 0,
    kPathExamined = 1,  // a chain started at it and was not processed
    kPathReplaced = 2,  // its anchors went into a processed chain
};

// One qualifying path, in reading order.
struct WidthPath {
    int16_t state;
    int32_t anchorCount;
    int32_t firstAnchor;
    LayerHandle layer;
    float length;  // polyline length: the sum of its segment lengths
    ArtHandle art;
    float minX, minY, maxX, maxY;  // box of its anchor points
};

// One distinct path end, or several ends that meet. Its members are
// memberCount consecutive entries of the member table from firstMember.
struct WidthJunction {
    int32_t memberCount;
    int32_t layerChanges;  // members from the second on whose path lies on another layer than the first's
    int32_t firstMember;
};

struct JunctionMember {
    int32_t path;         // WidthPath number
    int32_t firstAnchor;  // that path's firstAnchor: the member is at its path's start when anchor equals it
    int32_t anchor;       // WidthAnchor of the end
};

// One position of a chain, in the direction of the walk.
struct ChainPosition {
    int32_t pathIndex;
    float segmentLength;  // to the next position
    float width;
    FloatPoint in;
    FloatPoint point;
    FloatPoint out;
    float change;  // width change to the next position
};

// A growing array of trivial records in one block of the host's block
// allocator ("SP Blocks Suite"), freed with the object. A growth that the
// allocator refuses answers '!MEM'; the records already there stay.
template <class T>
class HostBlockArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    HostBlockArray() = default;
    HostBlockArray(const HostBlockArray&) = delete;
    HostBlockArray& operator=(const HostBlockArray&) = delete;
    ~HostBlockArray();

    // Room for at least capacity records (their contents are not set).
    ErrorCode Reserve(std::size_t capacity);
    // Room for count more records, growing by half at least.
    ErrorCode ReserveMore(std::size_t count);
    // size records, zero-filled beyond the old size.
    ErrorCode Resize(std::size_t size);
    ErrorCode PushBack(const T& value);
    void Clear() { size_ = 0; }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::span<T> span() { return {data_, size_}; }
    std::span<const T> span() const { return {data_, size_}; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The records of a run after reading and joining.
struct WidthNetwork {
    HostBlockArray<WidthAnchor> anchors;
    HostBlockArray<WidthPath> paths;
    HostBlockArray<WidthJunction> junctions;
    HostBlockArray<JunctionMember> members;
};

// ---- joining, walking and smoothing (no host calls but the allocator) -----------------

// Whether two ends meet: less than kJoinTolerance apart in x and in y.
bool EndsMeet(FloatPoint a, FloatPoint b);
// Whether the anchor boxes of two paths, grown by kJoinTolerance, touch or
// overlap: the pre-check before their ends are compared, which never passes
// over ends that meet.
bool BoxesMayMeet(const WidthPath& a, const WidthPath& b);

// Appends a path's anchor and path records (box and length included) for
// the given points and handles, as the reading phase does: the anchors of
// a path with fewer than two anchors are not read. For tests and benchmarks
// the same routine serves input made without a host.
ErrorCode AppendPath(WidthNetwork& network, std::span<const PathSegment> segments, float width, LayerHandle layer,
                     ArtHandle art);

// Numbers the junctions: for each path in reading order, its first end and
// then its last end, unless that end has a junction already, opens the next
// junction; every end of a later path whose box overlaps and that meets it
// joins (in the order of those paths, first end before last end, an end that
// had a junction taking the new number); an end that nobody joins stays
// alone. Candidates are found through a grid on the ends, with the same
// junctions, member order and numbers as comparing every pair. Then counts
// each junction's layer changes.
ErrorCode FindJunctions(WidthNetwork& network);

// Whether a junction starts chains, and the class the walk reads: the
// member count, except that a two-member junction whose layer changes is a
// free end (1).
int32_t JunctionClass(const WidthNetwork& network, int32_t junction);

// Walks the chains: from each junction of a class other than 2, in number
// order, along each of its members in member order whose path is still
// unread. Each path walked becomes examined; a path whose far end has
// class 2 goes on into the other path of that junction, unless that path is
// already in a chain (the chain then ends there). Chains of two paths or
// more (their paths become replaced) fill positions and are handed to
// onChain(span of positions), whose error ends the walk. positions must
// hold as many records as there are anchors.
using ChainHandler = std::function<ErrorCode(std::span<ChainPosition> chain)>;
ErrorCode WalkChains(WidthNetwork& network, std::span<ChainPosition> positions, const ChainHandler& onChain);

// The widths of a walked chain: along its first path from the path's width
// to the mean with the next path's width at the joint, along a middle path
// from the width reached to the mean at its far joint (taken with the width
// stored at the position before the joint), along its last path to that
// path's own width; each by polyline length, or in equal steps per segment
// for a path of length 0. Then the change of each segment.
void SmoothChainWidths(std::span<ChainPosition> chain, std::span<const WidthPath> paths);

// ---- the run ------------------------------------------------------------------------

// The counts of a run, as its message-log entry gives them.
struct RunCounts {
    int32_t paths = 0;         // qualifying paths read
    int32_t anchors = 0;       // their anchors
    int32_t subdivisions = 0;  // pieces of the cut segments
    int32_t groups = 0;        // groups made
};

// The filter's operation on the current document's selection with the
// given block. '!sel' when no path is selected (nothing changed, no entry);
// 'STOP' when the user cancels while the paths are read (nothing changed,
// no entry); '!MEM' when a work record cannot be had (nothing changed, no
// entry); a host error otherwise ends the run without an entry and without
// any doubled line. A completed run appends the entry "Smooth Line Width".
ErrorCode SmoothSelection(const VarneskParameters& parameters, RunCounts* counts = nullptr);

// ---- the dialog ---------------------------------------------------------------------

inline constexpr const char* kDialogName = "Varnesk Plug-in Dialog";
inline constexpr int32_t kDialogId = 16100;
inline constexpr int32_t kThresholdItem = 4;
inline constexpr int32_t kSubdivideItem = 5;
inline constexpr int32_t kGroupItem = 6;

ErrorCode InitVarneskDialog(DialogRef dialog);
void OnSubdivideCheckBox(ItemRef item, NotifierRef notifier);
void ReadVarneskDialog(ItemRef item, NotifierRef notifier);

// The operations of the class shell.
struct FilterAlgorithms {
    static ErrorCode RunParameterDialog(FilterMessage* message);
    static ErrorCode RunFilter(FilterMessage* message);
};

// ---- HostBlockArray ---------------------------------------------------------------------

template <class T>
HostBlockArray<T>::~HostBlockArray() {
    if (data_ != nullptr && sBlocks != nullptr) sBlocks->FreeBlock(data_);
}

template <class T>
ErrorCode HostBlockArray<T>::Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return kNoErr;
    if (sBlocks == nullptr) return kSuiteNotFound;
    if (capacity > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) / sizeof(T)) return kOutOfMemory;
    void* block = nullptr;
    const auto bytes = static_cast<int32_t>(capacity * sizeof(T));
    const ErrorCode err = data_ == nullptr ? sBlocks->AllocateBlock(bytes, &block)
                                           : sBlocks->ReallocateBlock(data_, bytes, &block);
    if (err != kNoErr || block == nullptr) return kOutOfMemory;
    data_ = static_cast<T*>(block);
    capacity_ = capacity;
    return kNoErr;
}

template <class T>
ErrorCode HostBlockArray<T>::ReserveMore(std::size_t count) {
    if (count <= capacity_ - size_) return kNoErr;
    return Reserve(std::max(size_ + count, capacity_ < 16 ? std::size_t{16} : capacity_ + capacity_ / 2));
}

template <class T>
ErrorCode HostBlockArray<T>::Resize(std::size_t size) {
    if (ErrorCode err = Reserve(size)) return err;
    if (size > size_) std::memset(static_cast<void*>(data_ + size_), 0, (size - size_) * sizeof(T));
    size_ = size;
    return kNoErr;
}

template <class T>
ErrorCode HostBlockArray<T>::PushBack(const T& value) {
    if (ErrorCode err = ReserveMore(1)) return err;
    data_[size_++] = value;
    return kNoErr;
}

}  // namespace varnesk

#endif
