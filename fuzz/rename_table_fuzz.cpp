// libFuzzer harness of the rename-table reader: any bytes make a table
// within the format's bounds (at most 99,999 rules of words of at most 255
// characters, then the terminator), and the first matching rule found by
// the matcher is the one that trying the rules one by one finds, for names
// taken from the input's own lines.
#include "check.hpp"
#include "rename_table.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const taviro::RenameTable table = taviro::RenameTable::Read(bytes);
    const auto& entries = table.Entries();
    FUZZ_CHECK(!entries.empty() && entries.size() <= size_t{taviro::RenameTable::kMaxRules} + 1);
    FUZZ_CHECK(entries.back().oldText == taviro::RenameTable::kTerminator);
    FUZZ_CHECK(entries.back().newText == std::to_string(entries.size() - 1));
    FUZZ_CHECK(table.StoredCount() >= 0 && static_cast<size_t>(table.StoredCount()) < entries.size());
    for (const auto& e : entries)
        FUZZ_CHECK(e.oldText.size() <= taviro::RenameTable::kMaxWordLength &&
                   e.newText.size() <= taviro::RenameTable::kMaxWordLength);

    // Names: the input's lines, each byte one UTF-16 unit (Windows-1252 below 0x80 and Latin-1 above).
    size_t start = 0;
    for (int line = 0; line < 64 && start <= bytes.size(); ++line) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::u16string name;
        for (size_t i = start; i < end; ++i) name += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
        FUZZ_CHECK(table.FirstMatch(name) == table.FirstMatchByScan(name));
        start = end + 1;
    }
    return 0;
}
