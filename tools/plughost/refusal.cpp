// The line that names what the host refused when a step ended in a host
// error: the module's own box shows only the error's four letters.
#include "session.hpp"

#include <host/runtime/runtime.hpp>

namespace plughost {

namespace {

// What a host error code means when the call gave no cause of its own.
const char* codeMeaning(ErrorCode code) {
    switch (code) {
        case kBadParameter: return "a null, foreign or disposed handle, or a value it does not take";
        case kIndexOutOfRange: return "an index beyond the object";
        case kNotFound: return "nothing under that name or key";
        case kWrongType: return "art or an entry of another kind";
        case kNoDocument: return "no document is open";
        case kFileError: return "a file could not be read or written";
        case kLayerLockedOrHidden: return "art on a locked or hidden layer, or in locked or hidden art";
        case kOutOfMemory: return "out of memory";
        case kTooManyAnchorPoints: return "too many anchor points";
        default: return "";
    }
}

}  // namespace

void reportHostRefusal(const host::Host& h, uint64_t since, const host::RunResult& result, Reporter& report) {
    if (result.code == kNoErr || result.code == kCancelled) return;
    const host::HostRefusal* refusal = h.latestRefusal(result.code, since);
    if (!refusal || !refusal->function) return;
    const std::string cause = refusal->cause.empty() ? codeMeaning(refusal->code) : refusal->cause;
    report.error("the host refused " + std::string(refusal->function) + " ('" + host::errorCodeText(refusal->code) +
                 "')" + (cause.empty() ? std::string() : ": " + cause));
}

}  // namespace plughost
