// Keeps the error report to one alert per code and host call: the module's
// own guard reports a failing operation, and the entry routine reports the
// result once more on its way back to the host only when that code was not
// shown yet.
#ifndef CARTO_SDK_KIT_REPORT_SCOPE_HPP
#define CARTO_SDK_KIT_REPORT_SCOPE_HPP

#include <sdk/types.h>

namespace kit {

// True when code was already shown in the running host call.
bool WasReported(ErrorCode code);
// Records that code was shown. Outside a host call nothing is kept.
void NoteReported(ErrorCode code);

// Opens the record of one host call; nested calls keep their own record.
class ReportScope {
public:
    ReportScope();
    ~ReportScope();
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;

private:
    ReportScope* outer_;
    ErrorCode codes_[8];
    int count_;
    friend bool WasReported(ErrorCode code);
    friend void NoteReported(ErrorCode code);
};

}  // namespace kit

#endif
