#include <host/dialogs/transcript.hpp>

namespace host::inline dialogs {

std::string TranscriptEvent::text() const {
    std::string out;
    switch (kind) {
        case Kind::Dialog: out = "[dialog] "; break;
        case Kind::Alert: out = "[alert] "; break;
        case Kind::ErrorBox: out = "[error box] "; break;
        case Kind::AboutBox: out = "[about] "; break;
        case Kind::LogEntry: out = "[message log] "; break;
        case Kind::ScriptProblem: out = "[dialog script] "; break;
        case Kind::Note: out = "[note] "; break;
    }
    out += title;
    if (!result.empty()) out += " -> " + result;
    out += "\n";
    for (const auto& [label, value] : fields) {
        // Texts of several lines keep their indentation under the label.
        std::string line = "    " + (label.empty() ? value : label + ": " + value);
        for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 1))
            line.insert(at + 1, std::string(label.empty() ? 4 : 6 + label.size(), ' '));
        out += line + "\n";
    }
    return out;
}

const std::string* TranscriptEvent::field(const std::string& label) const {
    for (const auto& [l, value] : fields)
        if (l == label) return &value;
    return nullptr;
}

std::string Transcript::text() const {
    std::string out;
    for (const auto& e : events_) out += e.text();
    return out;
}

}  // namespace host::dialogs
