#include <host/transcript.hpp>

namespace host {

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
    for (const auto& [label, value] : fields) out += "    " + (label.empty() ? value : label + ": " + value) + "\n";
    return out;
}

std::string Transcript::text() const {
    std::string out;
    for (const auto& e : events_) out += e.text();
    return out;
}

}  // namespace host
