// Our operation timed beside a GEOS operation on the same lines: the lines
// as one GEOS multi-line-string, each iteration's two times, and the
// counters ours_ms, geos_ms and ours_over_geos. A benchmark that uses it
// includes <geos_c.h> itself, which is what links GEOS to it.
#pragma once

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace bench {

class GeosLines {
public:
    GeosLines() : geos_(GEOS_init_r()) {}
    ~GeosLines() {
        if (all_ != nullptr) GEOSGeom_destroy_r(geos_, all_);
        for (GEOSGeometry* line : lines_) GEOSGeom_destroy_r(geos_, line);
        GEOS_finish_r(geos_);
    }
    GeosLines(const GeosLines&) = delete;
    GeosLines& operator=(const GeosLines&) = delete;

    // A line through the anchors of the segments in order; a closed one
    // repeats the first anchor at the end.
    template <class Segments>
    void add(const Segments& segments, bool closed = false) {
        const std::size_t count = segments.size() + (closed ? 1 : 0);
        GEOSCoordSequence* points = GEOSCoordSeq_create_r(geos_, static_cast<unsigned>(count), 2);
        for (std::size_t k = 0; k < count; ++k) {
            const auto& anchor = segments[k % segments.size()].anchor;
            GEOSCoordSeq_setXY_r(geos_, points, static_cast<unsigned>(k), anchor.x, anchor.y);
        }
        lines_.push_back(GEOSGeom_createLineString_r(geos_, points));
    }

    // Times ours(), then theirs(context, lines) whose result it disposes of;
    // answers the number of parts of GEOS's result.
    template <class Ours, class Theirs>
    int time(Ours&& ours, Theirs&& theirs) {
        GEOSGeometry* all = Lines();
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        GEOSGeometry* result = theirs(geos_, all);
        const auto t2 = Clock::now();
        const int parts = GEOSGetNumGeometries_r(geos_, result);
        GEOSGeom_destroy_r(geos_, result);
        ours_ += std::chrono::duration<double, std::milli>(t1 - t0).count();
        theirs_ += std::chrono::duration<double, std::milli>(t2 - t1).count();
        return parts;
    }

    // The mean times per iteration and ours over theirs.
    void report(benchmark::State& state) const {
        const auto n = static_cast<double>(state.iterations());
        state.counters["ours_ms"] = ours_ / n;
        state.counters["geos_ms"] = theirs_ / n;
        state.counters["ours_over_geos"] = ours_ / theirs_;
    }

private:
    using Clock = std::chrono::steady_clock;

    // The collection takes the lines over.
    GEOSGeometry* Lines() {
        if (all_ == nullptr) {
            all_ = GEOSGeom_createCollection_r(geos_, GEOS_MULTILINESTRING, lines_.data(),
                                               static_cast<unsigned>(lines_.size()));
            lines_.clear();
        }
        return all_;
    }

    GEOSContextHandle_t geos_;
    std::vector<GEOSGeometry*> lines_;
    GEOSGeometry* all_ = nullptr;
    double ours_ = 0, theirs_ = 0;
};

}  // namespace bench
