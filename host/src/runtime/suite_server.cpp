#include <host/runtime/host.hpp>
#include <host/runtime/suite_server.hpp>

namespace host::inline runtime {

SuiteServer::SuiteServer(Host& host) : host_(host) {}

void SuiteServer::add(const std::string& name, int32_t version, const void* table) {
    tables_[{name, version}] = table;
}

const void* SuiteServer::find(const std::string& name, int32_t version) const {
    auto it = tables_.find({name, version});
    return it == tables_.end() ? nullptr : it->second;
}

ErrorCode SuiteServer::acquire(const char* name, int32_t version, const void** suite) {
    if (suite) *suite = nullptr;
    if (!name || !suite) return kBadParameter;
    const void* table = find(name, version);
    if (!table) return kSuiteNotFound;
    *suite = table;
    ++held_[{name, version}];
    ++host_.counters().suiteAcquisitions;
    return kNoErr;
}

ErrorCode SuiteServer::release(const char* name, int32_t version) {
    if (!name) return kBadParameter;
    auto it = held_.find({name, version});
    if (it == held_.end() || it->second == 0) return find(name, version) ? kBadParameter : kSuiteNotFound;
    --it->second;
    --host_.counters().suiteAcquisitions;
    return kNoErr;
}

int64_t SuiteServer::held(const std::string& name, int32_t version) const {
    auto it = held_.find({name, version});
    return it == held_.end() ? 0 : it->second;
}

namespace {
const EmptySuite kEmpty{0};

// The text engine's suites that the largest suite tables acquire; only the
// text-range suite does anything (served with the document suites).
const char* const kTextEngineSuites[] = {
    "ATE ApplicationPaint Suite", "ATE CompFont Suite", "ATE CompFontClass Suite", "ATE CompFontClassSet Suite",
    "ATE CompFontComponent Suite", "ATE CompFontSet Suite", "ATE GlyphRun Suite", "ATE GlyphRunsIterator Suite",
    "ATE MojiKumi Suite", "ATE MojiKumiSet Suite", "ATE TextFrame Suite", "ATE TextFramesIterator Suite",
    "ATE TextLine Suite", "ATE TextLinesIterator Suite", "ATE TextResources Suite",
    "ATE ApplicationTextResources Suite", "ATE DocumentTextResources Suite", "ATE ArrayApplicationPaintRef Suite",
    "ATE ArrayReal Suite", "ATE ArrayBool Suite", "ATE ArrayInteger Suite", "ATE ArrayLineCapType Suite",
    "ATE ArrayFigureStyle Suite", "ATE ArrayLineJoinType Suite", "ATE ArrayWariChuJustification Suite",
    "ATE ArrayStyleRunAlignment Suite", "ATE ArrayAutoKernType Suite", "ATE ArrayBaselineDirection Suite",
    "ATE ArrayLanguage Suite", "ATE ArrayFontCapsOption Suite", "ATE ArrayFontBaselineOption Suite",
    "ATE ArrayParagraphJustification Suite", "ATE ArrayArrayReal Suite", "ATE ArrayBurasagariType Suite",
    "ATE ArrayPreferredKinsokuOrder Suite", "ATE ArrayKinsokuRef Suite", "ATE ArrayMojiKumiRef Suite",
    "ATE ArrayMojiKumiSetRef Suite", "ATE ArrayTabStopsRef Suite", "ATE ArrayLeadingType Suite",
    "ATE ArrayFontRef Suite", "ATE ArrayGlyphID Suite", "ATE ArrayRealPoint Suite", "ATE ArrayRealMatrix Suite",
    "ATE CharFeatures Suite", "ATE CharInspector Suite", "ATE CharStyle Suite", "ATE CharStyles Suite",
    "ATE CharStylesIterator Suite", "ATE Find Suite", "ATE Font Suite", "ATE Glyph Suite", "ATE Glyphs Suite",
    "ATE GlyphsIterator Suite", "ATE Kinsoku Suite", "ATE KinsokuSet Suite", "ATE ParaFeatures Suite",
    "ATE Paragraph Suite", "ATE ParagraphsIterator Suite", "ATE ParaInspector Suite", "ATE ParaStyle Suite",
    "ATE ParaStyles Suite", "ATE ParaStylesIterator Suite", "ATE Spell Suite", "ATE Stories Suite",
    "ATE Story Suite", "ATE TabStop Suite", "ATE TabStops Suite", "ATE TabStopsIterator Suite",
    "ATE TextRanges Suite", "ATE TextRangesIterator Suite", "ATE TextRunsIterator Suite",
    "ATE WordsIterator Suite"};
}  // namespace

void registerEmptySuites(SuiteServer& server) {
    server.add(kRealMathSuite, 1, &kEmpty);
    server.add(kFixedMathSuite, 2, &kEmpty);
    server.add(kRandomSuite, 3, &kEmpty);
    server.add(kGroupSuite, 3, &kEmpty);
    server.add(kFontSuite, 3, &kEmpty);
    server.add(kSymbolSuite, 4, &kEmpty);
    server.add(kMaskSuite, 3, &kEmpty);
    server.add(kASLibSuite, 2, &kEmpty);
    for (const char* name : kTextEngineSuites) server.add(name, 1, &kEmpty);
}

}  // namespace host::runtime
