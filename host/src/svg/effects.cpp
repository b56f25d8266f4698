#include "internal.hpp"

#include <host/model/live_effects.hpp>

#include <algorithm>
#include <cmath>

namespace host::inline svg {

std::unique_ptr<Document> documentAsShown(const Document& document) {
    bool any = false;
    document.walk([&](Art* a) { any |= a->effectOutput() != nullptr; });
    if (!any) return nullptr;
    std::unique_ptr<Document> shown = document.clone();
    shown->walk([&](Art* a) {
        if (!a->effectOutput()) return;
        std::vector<Art*> paths;
        effectPaths(*a, paths);
        if (paths.size() != a->effectOutput()->paths.size()) {
            a->setEffectOutput(nullptr);  // not the art its output was made from: shown as drawn
            return;
        }
        auto drawn = std::make_shared<EffectOutput>();
        drawn->input = a->effectOutput()->input;
        drawn->paths.reserve(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            Art& p = *paths[i];
            drawn->paths.push_back({p.segments, p.closed});
            const PathGeometry& out = a->effectOutput()->paths[i];
            const bool sameCount = out.segments.size() == p.segments.size();
            p.segments = out.segments;
            p.closed = out.closed;
            // A partial selection of the points as drawn does not name points of the output.
            if (!sameCount) p.clearSegmentSelection();
            p.normaliseSegmentSelection();
        }
        a->setEffectOutput(std::move(drawn));
    });
    return shown;
}

void appendSegmentsText(std::string& out, const std::vector<PathSegment>& segments, bool corners) {
    bool first = true;
    auto number = [&](float v) {
        if (!first) out += ' ';
        first = false;
        appendFloat(out, v);
    };
    for (const PathSegment& s : segments) {
        number(s.anchor.x), number(s.anchor.y), number(s.in.x), number(s.in.y), number(s.out.x), number(s.out.y);
        if (corners) out += s.corner ? " 1" : " 0";
    }
}

bool parseSegmentsText(std::string_view text, bool corners, std::vector<PathSegment>& out) {
    std::vector<double> v;
    if (!parseNumberList(text, v)) return false;
    const size_t per = corners ? 7 : 6;
    if (v.size() % per != 0) return false;
    for (double d : v)
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
    out.clear();
    out.reserve(v.size() / per);
    for (size_t i = 0; i < v.size(); i += per) {
        PathSegment s{};
        s.anchor = {static_cast<float>(v[i]), static_cast<float>(v[i + 1])};
        s.in = {static_cast<float>(v[i + 2]), static_cast<float>(v[i + 3])};
        s.out = {static_cast<float>(v[i + 4]), static_cast<float>(v[i + 5])};
        if (corners) {
            if (v[i + 6] != 0 && v[i + 6] != 1) return false;
            s.corner = v[i + 6] != 0;
        }
        out.push_back(s);
    }
    return true;
}

bool showsStoredOutput(const std::vector<PathGeometry>& element, const std::vector<PathGeometry>& stored) {
    if (element.size() != stored.size()) return false;
    // Writing an element inside a transform maps each point there and back,
    // which can move it by a few units in the last place of a float.
    auto near = [](float a, float b) {
        return std::fabs(double(a) - double(b)) <= 1e-4 + 1e-6 * std::max(std::fabs(double(a)), std::fabs(double(b)));
    };
    auto nearPoint = [&](FloatPoint a, FloatPoint b) { return near(a.x, b.x) && near(a.y, b.y); };
    for (size_t i = 0; i < element.size(); ++i) {
        const PathGeometry& e = element[i];
        const PathGeometry& s = stored[i];
        if (e.closed != s.closed || e.segments.size() != s.segments.size()) return false;
        for (size_t k = 0; k < e.segments.size(); ++k) {
            const PathSegment& a = e.segments[k];
            const PathSegment& b = s.segments[k];
            if (!nearPoint(a.anchor, b.anchor) || !nearPoint(a.in, b.in) || !nearPoint(a.out, b.out)) return false;
        }
    }
    return true;
}

}  // namespace host::svg
