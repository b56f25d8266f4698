#include <sdk/kit/report_scope.hpp>

namespace kit {
namespace {
ReportScope* gInnermost = nullptr;
}

ReportScope::ReportScope() : outer_(gInnermost), codes_{}, count_(0) { gInnermost = this; }
ReportScope::~ReportScope() { gInnermost = outer_; }

bool WasReported(ErrorCode code) {
    const ReportScope* scope = gInnermost;
    if (scope == nullptr) return false;
    for (int i = 0; i < scope->count_; ++i)
        if (scope->codes_[i] == code) return true;
    return false;
}

void NoteReported(ErrorCode code) {
    ReportScope* scope = gInnermost;
    if (scope == nullptr || WasReported(code)) return;
    if (scope->count_ < static_cast<int>(sizeof scope->codes_ / sizeof scope->codes_[0]))
        scope->codes_[scope->count_++] = code;
}

}  // namespace kit
