// ai::Error: the exception that kit code and module code throw to hand a
// host error code up to the plug-in's message guard, which turns it back
// into the call's result.
#ifndef CARTO_SDK_KIT_ERROR_HPP
#define CARTO_SDK_KIT_ERROR_HPP

#include <sdk/types.h>

#include <exception>

namespace ai {

class Error : public std::exception {
public:
    explicit Error(ErrorCode code) noexcept : code_(code) {}

    ErrorCode Code() const noexcept { return code_; }
    operator ErrorCode() const noexcept { return code_; }
    const char* what() const noexcept override { return "host error code"; }

private:
    ErrorCode code_;
};

// Throws ai::Error for a non-zero code; lets kit users chain host calls.
inline void Check(ErrorCode code) {
    if (code != kNoErr) throw Error(code);
}

}  // namespace ai

#endif
