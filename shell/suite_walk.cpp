// The suite table walks and the nesting count. Usable without the template
// entry: a module with a shell of its own passes its table explicitly.
#include <shell/shell.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace shell {

namespace {

int16_t gSuiteNesting = 0;
// Rows of the table (from the first) that the open acquisition got; the
// release walk stops there, so a failed acquisition releases only what it got.
std::size_t gAcquiredRows = 0;

void StoreSuite(void* location, const void* suite) {
    // The location is a `const XSuite*` variable; all object pointers share
    // one representation, and memcpy keeps the store free of aliasing trouble.
    std::memcpy(location, &suite, sizeof suite);
}

}  // namespace

int16_t SuiteNesting() noexcept {
    return gSuiteNesting;
}

bool IsEqual(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    if (sBasic != nullptr && sBasic->IsEqual != nullptr) return sBasic->IsEqual(a, b) != 0;
    return std::strcmp(a, b) == 0;
}

ErrorCode AcquireSuiteTable(const BasicServices* basic, std::span<const SuiteTableEntry> table) {
    ErrorCode error = kNoErr;
    if (gSuiteNesting == 0) {
        gAcquiredRows = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const SuiteTableEntry& row = table[i];
            if (row.location != nullptr) {
                const void* suite = nullptr;
                error = (basic != nullptr && basic->AcquireSuite != nullptr)
                            ? basic->AcquireSuite(row.name, row.version, &suite)
                            : kSuiteNotFound;
                if (error == kNoErr) {
                    StoreSuite(row.location, suite);
                    gAcquiredRows = i + 1;
                    // A host that answers success without a suite still counts it held.
                    if (suite == nullptr) error = kSuiteNotFound;
                }
                if (error != kNoErr) {
                    if (sADMBasic != nullptr && sADMBasic->ErrorAlert != nullptr) {
                        char text[256];
                        std::snprintf(text, sizeof text, "Error: %d, suite: %s, version: %d!", static_cast<int>(error),
                                      row.name, static_cast<int>(row.version));
                        sADMBasic->ErrorAlert(text);
                    }
                    break;
                }
            }
            gAcquiredRows = i + 1;
        }
    }
    if (gSuiteNesting < std::numeric_limits<int16_t>::max()) ++gSuiteNesting;
    return error;
}

ErrorCode ReleaseSuiteTable(const BasicServices* basic, std::span<const SuiteTableEntry> table) {
    if (gSuiteNesting <= 0) {
        gSuiteNesting = 0;
        return kNoErr;
    }
    ErrorCode first = kNoErr;
    if (gSuiteNesting == 1) {
        const std::size_t rows = std::min(gAcquiredRows, table.size());
        for (std::size_t i = 0; i < rows; ++i) {
            const SuiteTableEntry& row = table[i];
            if (row.location == nullptr) continue;
            if (basic != nullptr && basic->ReleaseSuite != nullptr) {
                const ErrorCode error = basic->ReleaseSuite(row.name, row.version);
                if (first == kNoErr) first = error;
            }
            StoreSuite(row.location, nullptr);
        }
        gAcquiredRows = 0;
    }
    --gSuiteNesting;
    return first;
}

void ResetSuiteTable(std::span<const SuiteTableEntry> table) {
    for (const SuiteTableEntry& row : table) {
        if (row.location != nullptr) StoreSuite(row.location, nullptr);
    }
    gAcquiredRows = 0;
    gSuiteNesting = 0;
}

}  // namespace shell
