#include <geometry/spatial_index.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kEdgeCell = int64_t{1} << 30;

int64_t CellOf(double v, double cellSize) {
    if (std::isnan(v)) return kEdgeCell;
    const double q = std::floor(v / cellSize);
    if (!(q < static_cast<double>(kEdgeCell))) return kEdgeCell;
    if (!(q > static_cast<double>(-kEdgeCell))) return -kEdgeCell;
    return static_cast<int64_t>(q);
}

uint64_t CellKey(int64_t ix, int64_t iy) {
    return (static_cast<uint64_t>(ix + (int64_t{1} << 31)) << 32) | static_cast<uint32_t>(iy + (int64_t{1} << 31));
}

int64_t KeyX(uint64_t key) { return static_cast<int64_t>(key >> 32) - (int64_t{1} << 31); }
int64_t KeyY(uint64_t key) { return static_cast<int64_t>(key & 0xFFFFFFFFu) - (int64_t{1} << 31); }

}  // namespace

// ---- PointGrid --------------------------------------------------------------------

std::size_t PointGrid::CellHeads::Home(uint64_t key) const {
    // splitmix64's finaliser spreads neighbouring cells over the table.
    uint64_t z = key + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::size_t>(z) & (slots_.size() - 1);
}

void PointGrid::CellHeads::Reserve(std::size_t cells) {
    std::size_t capacity = 16;
    while (capacity < 2 * cells) capacity *= 2;
    if (capacity <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    size_ = 0;
    for (const Slot& slot : old)
        if (slot.key != kEmpty) FindOrAdd(slot.key, slot.head);
}

void PointGrid::CellHeads::Grow() { Reserve(slots_.empty() ? 8 : slots_.size()); }

const int32_t* PointGrid::CellHeads::Find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[i];
        if (slot.key == key) return &slot.head;
        if (slot.key == kEmpty) return nullptr;
    }
}

int32_t* PointGrid::CellHeads::Find(uint64_t key) {
    return const_cast<int32_t*>(static_cast<const CellHeads*>(this)->Find(key));
}

std::pair<int32_t*, bool> PointGrid::CellHeads::FindOrAdd(uint64_t key, int32_t value) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    for (std::size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
        Slot& slot = slots_[i];
        if (slot.key == key) return {&slot.head, false};
        if (slot.key == kEmpty) {
            slot.key = key;
            slot.head = value;
            ++size_;
            return {&slot.head, true};
        }
    }
}

void PointGrid::CellHeads::Erase(uint64_t key) {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Home(key);
    while (slots_[i].key != key) {
        if (slots_[i].key == kEmpty) return;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe sequence unbroken.
    for (std::size_t j = (i + 1) & mask; slots_[j].key != kEmpty; j = (j + 1) & mask) {
        const std::size_t home = Home(slots_[j].key);
        // Move slot j into the gap i when its home does not lie in (i, j].
        const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!between) {
            slots_[i] = slots_[j];
            i = j;
        }
    }
    slots_[i] = Slot{};
    --size_;
}

PointGrid::PointGrid(double cellSize, std::size_t expectedPoints)
    : cellSize_(cellSize > 0 && std::isfinite(cellSize) ? cellSize : 1.0) {
    places_.resize(expectedPoints);
    heads_.Reserve(expectedPoints);
}

int64_t PointGrid::CellIndex(double v) const { return CellOf(v, cellSize_); }

uint64_t PointGrid::Key(int64_t ix, int64_t iy) { return CellKey(ix, iy); }

bool PointGrid::Contains(int32_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) < places_.size() && places_[static_cast<std::size_t>(id)].present;
}

void PointGrid::Detach(int32_t id) {
    Place& place = places_[static_cast<std::size_t>(id)];
    if (place.previous >= 0)
        places_[static_cast<std::size_t>(place.previous)].next = place.next;
    else if (place.next >= 0)
        *heads_.Find(place.cell) = place.next;
    else
        heads_.Erase(place.cell);
    if (place.next >= 0) places_[static_cast<std::size_t>(place.next)].previous = place.previous;
    place.previous = place.next = -1;
    place.present = false;
    --count_;
}

void PointGrid::Insert(int32_t id, double x, double y) {
    if (id < 0) return;
    if (static_cast<std::size_t>(id) >= places_.size())
        places_.resize(std::max(static_cast<std::size_t>(id) + 1, 2 * places_.size()));
    const uint64_t key = Key(CellIndex(x), CellIndex(y));
    if (places_[static_cast<std::size_t>(id)].present) {
        if (places_[static_cast<std::size_t>(id)].cell == key) return;
        Detach(id);
    }
    const auto [head, made] = heads_.FindOrAdd(key, id);
    Place& place = places_[static_cast<std::size_t>(id)];
    place.cell = key;
    place.previous = -1;
    place.next = made ? -1 : *head;
    if (!made) {
        places_[static_cast<std::size_t>(*head)].previous = id;
        *head = id;
    }
    place.present = true;
    ++count_;
}

void PointGrid::Move(int32_t id, double x, double y) { Insert(id, x, y); }

void PointGrid::Remove(int32_t id) {
    if (Contains(id)) Detach(id);
}

void PointGrid::AppendCell(int32_t head, std::vector<int32_t>& out) const {
    for (int32_t id = head; id >= 0; id = places_[static_cast<std::size_t>(id)].next) out.push_back(id);
}

void PointGrid::Candidates(double x, double y, double reach, std::vector<int32_t>& out) const {
    const double r = std::fabs(reach);
    CandidatesInBox(x - r, y - r, x + r, y + r, out);
}

void PointGrid::CandidatesInBox(double minX, double minY, double maxX, double maxY, std::vector<int32_t>& out) const {
    if (heads_.empty()) return;
    // A little more than asked, so that rounding never loses a cell that an
    // exact test would reach.
    double magnitude = 0.0;
    for (const double v : {minX, minY, maxX, maxY})
        if (std::isfinite(v)) magnitude = std::max(magnitude, std::fabs(v));
    const double margin = 1e-9 * (1.0 + magnitude);
    const int64_t x0 = CellIndex(minX - margin), x1 = CellIndex(maxX + margin);
    const int64_t y0 = CellIndex(minY - margin), y1 = CellIndex(maxY + margin);
    const double spanned = (static_cast<double>(x1 - x0) + 1.0) * (static_cast<double>(y1 - y0) + 1.0);
    if (spanned > static_cast<double>(heads_.size())) {
        heads_.ForEach([&](uint64_t key, int32_t head) {
            const int64_t ix = KeyX(key), iy = KeyY(key);
            if (ix >= x0 && ix <= x1 && iy >= y0 && iy <= y1) AppendCell(head, out);
        });
        return;
    }
    for (int64_t ix = x0; ix <= x1; ++ix)
        for (int64_t iy = y0; iy <= y1; ++iy)
            if (const int32_t* head = heads_.Find(Key(ix, iy))) AppendCell(*head, out);
}

// ---- StaticPointGrid --------------------------------------------------------------

StaticPointGrid::StaticPointGrid(double cellSize, std::span<const Point> points)
    : cellSize_(cellSize > 0 && std::isfinite(cellSize) ? cellSize : 1.0) {
    entries_.reserve(points.size());
    for (const Point& p : points)
        entries_.push_back(Entry{CellKey(CellOf(p.x, cellSize_), CellOf(p.y, cellSize_)), p.id});
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.cell != b.cell ? a.cell < b.cell : a.id < b.id; });
}

void StaticPointGrid::Candidates(double x, double y, double reach, std::vector<int32_t>& out) const {
    const double r = std::fabs(reach);
    CandidatesInBox(x - r, y - r, x + r, y + r, out);
}

void StaticPointGrid::CandidatesInBox(double minX, double minY, double maxX, double maxY,
                                      std::vector<int32_t>& out) const {
    if (entries_.empty()) return;
    double magnitude = 0.0;
    for (const double v : {minX, minY, maxX, maxY})
        if (std::isfinite(v)) magnitude = std::max(magnitude, std::fabs(v));
    const double margin = 1e-9 * (1.0 + magnitude);
    const int64_t x0 = CellOf(minX - margin, cellSize_), x1 = CellOf(maxX + margin, cellSize_);
    const int64_t y0 = CellOf(minY - margin, cellSize_), y1 = CellOf(maxY + margin, cellSize_);
    auto byCell = [](const Entry& e, uint64_t cell) { return e.cell < cell; };
    const double spanned = (static_cast<double>(x1 - x0) + 1.0) * (static_cast<double>(y1 - y0) + 1.0);
    if (spanned > static_cast<double>(entries_.size())) {
        for (const Entry& e : entries_) {
            const int64_t ix = KeyX(e.cell), iy = KeyY(e.cell);
            if (ix >= x0 && ix <= x1 && iy >= y0 && iy <= y1) out.push_back(e.id);
        }
        return;
    }
    // Cells of one column are consecutive keys: one search per column.
    for (int64_t ix = x0; ix <= x1; ++ix) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), CellKey(ix, y0), byCell);
        const uint64_t last = CellKey(ix, y1);
        for (; it != entries_.end() && it->cell <= last; ++it) out.push_back(it->id);
    }
}

// ---- BoxOverlapIndex --------------------------------------------------------------

namespace {

constexpr double kMaxCellsPerBox = 64.0;

bool Regular(const IndexBox& b) {
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY) &&
           b.minX <= b.maxX && b.minY <= b.maxY;
}

}  // namespace

int64_t BoxOverlapIndex::CellIndex(double v) const { return CellOf(v, cellSize_); }

BoxOverlapIndex::BoxOverlapIndex(std::span<const IndexBox> boxes)
    : boxes_(boxes.begin(), boxes.end()), gridded_(boxes.size(), 0) {
    // The cell: the median extent of the regular boxes with an extent.
    std::vector<double> extents;
    for (const IndexBox& b : boxes_)
        if (Regular(b)) {
            const double e = std::max(static_cast<double>(b.maxX) - b.minX, static_cast<double>(b.maxY) - b.minY);
            if (e > 0 && std::isfinite(e)) extents.push_back(e);
        }
    if (!extents.empty()) {
        std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2),
                         extents.end());
        cellSize_ = extents[extents.size() / 2];
    }

    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const IndexBox& b = boxes_[i];
        bool gridded = false;
        if (Regular(b)) {
            const int64_t x0 = CellIndex(b.minX), x1 = CellIndex(b.maxX);
            const int64_t y0 = CellIndex(b.minY), y1 = CellIndex(b.maxY);
            const double cells = (static_cast<double>(x1 - x0) + 1.0) * (static_cast<double>(y1 - y0) + 1.0);
            if (cells <= kMaxCellsPerBox && x0 > -kEdgeCell && x1 < kEdgeCell && y0 > -kEdgeCell && y1 < kEdgeCell) {
                gridded = true;
                for (int64_t ix = x0; ix <= x1; ++ix)
                    for (int64_t iy = y0; iy <= y1; ++iy) cells_[CellKey(ix, iy)].push_back(static_cast<int32_t>(i));
            }
        }
        gridded_[i] = gridded ? 1 : 0;
        if (!gridded) loose_.push_back(static_cast<int32_t>(i));
    }
}

void BoxOverlapIndex::LaterOverlapping(int32_t i, std::vector<int32_t>& out) const {
    if (i < 0 || static_cast<std::size_t>(i) >= boxes_.size()) return;
    const IndexBox& a = boxes_[static_cast<std::size_t>(i)];
    if (!InGrid(i)) {
        for (std::size_t j = static_cast<std::size_t>(i) + 1; j < boxes_.size(); ++j)
            if (BoxesTouchOrOverlap(a, boxes_[j])) out.push_back(static_cast<int32_t>(j));
        return;
    }
    GatherLater(i, CellIndex(a.minX), CellIndex(a.maxX), CellIndex(a.minY), CellIndex(a.maxY), out,
                [&](int32_t j) { return BoxesTouchOrOverlap(a, boxes_[static_cast<std::size_t>(j)]); });
}

void BoxOverlapIndex::LaterOverlapping(int32_t i, const IndexBox& query, std::vector<int32_t>& out) const {
    if (i < -1) i = -1;
    const auto later = [&](int32_t j) { return j > i && BoxesTouchOrOverlap(query, boxes_[static_cast<std::size_t>(j)]); };
    bool scan = !Regular(query);
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!scan) {
        x0 = CellIndex(query.minX), x1 = CellIndex(query.maxX);
        y0 = CellIndex(query.minY), y1 = CellIndex(query.maxY);
        const double cells = (static_cast<double>(x1 - x0) + 1.0) * (static_cast<double>(y1 - y0) + 1.0);
        scan = !(cells <= static_cast<double>(boxes_.size())) || x0 <= -kEdgeCell || x1 >= kEdgeCell ||
               y0 <= -kEdgeCell || y1 >= kEdgeCell;
    }
    if (scan) {
        for (int32_t j = i + 1; j < static_cast<int32_t>(boxes_.size()); ++j)
            if (later(j)) out.push_back(j);
        return;
    }
    GatherLater(i, x0, x1, y0, y1, out, later);
}

template <class Keep>
void BoxOverlapIndex::GatherLater(int32_t i, int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                                  std::vector<int32_t>& out, Keep keep) const {
    const std::size_t first = out.size();
    for (int64_t ix = x0; ix <= x1; ++ix)
        for (int64_t iy = y0; iy <= y1; ++iy) {
            const auto found = cells_.find(CellKey(ix, iy));
            if (found == cells_.end()) continue;
            const std::vector<int32_t>& list = found->second;
            for (auto it = std::upper_bound(list.begin(), list.end(), i); it != list.end(); ++it) out.push_back(*it);
        }
    for (auto it = std::upper_bound(loose_.begin(), loose_.end(), i); it != loose_.end(); ++it) out.push_back(*it);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                             [&](int32_t j) { return !keep(j); }),
              out.end());
}
