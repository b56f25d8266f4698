#include "statistic_file.hpp"

#include <messagelog/message_log.hpp>
#include <shell/file_formats.hpp>
#include <shell/suites.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace quenlor {

namespace {

constexpr const char* kSuccessTitle = "Read Statistic Data";
constexpr const char* kErrorTitle = "VRO: Read Statistic Data Error";
constexpr const char* kWarningTitle = "VRO: Read Statistic Data Warning";
constexpr const char* kSevereError = "Es ist ein gravierender Fehler aufgetreten!";
constexpr const char* kUnicodeNotice = "No ANSI/ASCII, it's UNICODE or any UTF Format";
constexpr const char* kAnsiHint = "Die Datei als Text (Tabstopp-getrennt) in ANSI (Windows-1252) speichern!";
constexpr const char* kNoTabs = "Keine Zeile enthaelt einen Tabulator:";
constexpr const char* kTabsHint = "Die Felder werden durch Tabulatoren getrennt (nicht durch ; oder ,)!";
// The frame's texts around the error's own texts on place (Windows-1252).
constexpr const char* kFrameHead = "Es ist ein gravierender Fehler aufgetreten!       ";
constexpr const char* kFrameTail =
    "      Bitte \xF6"
    "ffne .vro als Illu- File und lese dann die Message-Info     ";

std::string Format(const char* format, int32_t a, int32_t b = 0) {
    char text[kDiagramMessageLogBufferSize];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Error 7: the line and the field, then the number as written.
std::string LocalNumberLine(const StatisticReadResult& r) {
    return "Die " + std::to_string(r.errorLine) + ".te Zeile enthaelt im " + std::to_string(r.errorField) + ". Feld";
}
std::string LocalNumberWord(const StatisticReadResult& r) {
    return (r.errorForm == NumberForm::kDecimalComma ? "eine Zahl mit Dezimalkomma: "
                                                     : "eine Zahl mit Tausendertrennzeichen: ") +
           r.errorWord;
}
constexpr const char* kLocalNumberHint = "Zahlen mit Dezimalpunkt und ohne Tausendertrennzeichen schreiben!";

// The two texts that an error adds to the frame on place.
std::pair<std::string, std::string> FrameTexts(const StatisticReadResult& r) {
    switch (r.error) {
        case kNoUniformFormat:
            return {"Kein einheitliches Format!  ", " Minimal drei gueltige Zeilen sind erforderlich!"};
        case kNoNumericValues:
            return {Format("Die %d . Zeile enthaelt keine numerische Werte", r.errorLine), " "};
        case kTooManyLocations:
            return {"Zu viele Orte!", " "};
        case kNumberCountDiffers:
            return {
                Format("Die %d.te Zeile enthaelt eine vom Format ", r.errorLine),
                Format("abweichende Anzahl numerischer Werte. %d anstelle von %d!", r.lineNumbers, r.formatNumbers)};
        case kNameCountDiffers:
            return {Format("Die %d.te Zeile enthaelt eine abweichende", r.errorLine),
                    Format("Anzahl von Namen: %d anstelle von %d!", r.lineNames, r.formatNames)};
        case kTooManyNumbers:
            return {Format("%d.te Zeile enthaelt mehr als - 1 0 0 - Werte!", r.errorLine), " "};
        case kLocalNumber:
            return {LocalNumberLine(r) + " ", LocalNumberWord(r) + ". " + kLocalNumberHint};
        default:
            return {};
    }
}

void ShowFileInFrame(std::string_view bytes, int32_t option, const StatisticReadResult& result) {
    if (!sDocument || !sTextFrame || !sTextRange || !sArt) return;
    FloatPoint size{0.0f, 0.0f};
    if (sDocument->GetDocumentPageSize(&size) != kNoErr) return;
    const float width = option == kFileFormatPlace ? size.x / 2.0f : size.x;
    ArtHandle frame = nullptr;
    if (CreateAreaTextFrame(width, size.y, &frame) != kNoErr || frame == nullptr) return;
    TextRangeHandle range = nullptr;
    if (sTextFrame->GetTextRange(frame, &range) != kNoErr || range == nullptr) {
        sArt->DisposeArt(frame);
        return;
    }
    for (std::size_t at = 0; at < bytes.size(); at += kFrameBlockSize) {
        const std::string text = FrameBlockText(bytes.substr(at, kFrameBlockSize), option, result);
        if (sTextRange->InsertAfter(range, text.c_str()) != kNoErr) break;
    }
    sTextRange->Release(range);
}

}  // namespace

ErrorCode CreateAreaTextFrame(float width, float height, ArtHandle* frame) {
    if (frame == nullptr) return kBadParameter;
    *frame = nullptr;
    if (!sArt || !sPath || !sTextFrame) return kSuiteNotFound;
    ArtHandle path = nullptr;
    if (ErrorCode err = sArt->NewArt(kPathArt, kPlaceAboveAll, nullptr, &path)) return err;
    auto corner = [](float x, float y) { return PathSegment{{x, y}, {x, y}, {x, y}, 1}; };
    const PathSegment rectangle[4] = {corner(10.0f, 10.0f), corner(width - 10.0f, 10.0f),
                                      corner(width - 10.0f, height - 10.0f), corner(10.0f, height - 10.0f)};
    ErrorCode err = sPath->SetPathSegments(path, 0, 4, rectangle);
    if (err == kNoErr) err = sPath->SetPathClosed(path, 1);
    if (err == kNoErr) err = sTextFrame->NewInPathText(kPlaceAboveAll, nullptr, kHorizontalText, path, frame);
    if (err != kNoErr || *frame == nullptr) {
        *frame = nullptr;
        sArt->DisposeArt(path);
        return err != kNoErr ? err : kBadParameter;
    }
    return kNoErr;
}

std::string FrameBlockText(std::string_view block, int32_t option, const StatisticReadResult& result) {
    // A UTF-8 file shows the notice in every block, as a block that starts
    // with a byte above 127 does.
    if (result.utf8 || result.utf16 || (!block.empty() && static_cast<unsigned char>(block.front()) >= 128)) return kUnicodeNotice;
    if (option == kFileFormatPlace) {
        const auto [first, second] = FrameTexts(result);
        return std::string(kFrameHead) + first + second + kFrameTail;
    }
    // Line feeds become blanks; a zero byte is a blank too, as the reader reads it.
    std::string text(block);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

void AppendReadSuccessEntry(const LocationTable& table) {
    const LocationTableHeader& h = table.header();
    const double largest = h.values[kHeaderLargestTotal];
    const double smallest = h.values[kHeaderSmallestTotal];
    const double minX = h.values[kHeaderMinX], maxX = h.values[kHeaderMaxX];
    const double minY = h.values[kHeaderMinY], maxY = h.values[kHeaderMaxY];
    // Nothing is divided by a smallest total of 0.
    const std::string ratio = smallest == 0.0 ? std::string("       -") : FixedText(largest / smallest, 2, 8);
    const std::string coordinates = "                    " + FixedText(minX, 1, 6) + " " + FixedText(maxX, 1, 6) +
                                    "  " + FixedText(minY, 1, 6) + " " + FixedText(maxY, 1, 6) + " ";

    MessageLogEntry entry(kSuccessTitle, kDiagramMessageLogBufferSize);
    entry.SetLineText(1, "Der Import stat. Daten war erfolgreich!");
    entry.SetLine(2, "Anzahl Orte: %d", table.LocationCount());
    entry.SetLineText(3, ("Streuungsfaktor der Gesamtmengen: " + ratio).c_str());
    entry.SetLineText(4, ("Maximale Gesamtmenge: " + FixedText(largest, 2, 8) + "!").c_str());
    entry.SetLineText(5, ("Minmale Gesamtmenge: " + FixedText(smallest, 2, 8) + "!").c_str());
    entry.SetLineText(6, "Koordinaten   Min X: Max X:  Min Y: Max Y:");
    entry.SetLineText(7, coordinates.c_str());
    entry.SetLineText(9, coordinates.c_str());
    entry.SetLineText(
        11, ("Darstellungsbereich  X: " + FixedText(maxX - minX, 1, 6) + "  Y: " + FixedText(maxY - minY, 1, 6) + " ")
                .c_str());
    entry.SetLineCount("10");
    AppendMessageLogEntry(entry);
}

std::string SkippedRowReason(const SkippedRow& row, const StatisticReadResult& r) {
    const auto count = [](const char* what, int32_t has, int32_t format) {
        return std::string(what) + ": " + std::to_string(has) + " statt " + std::to_string(format);
    };
    switch (row.reason) {
        case SkippedRow::kNameWithNumber: return "Zahl im Namen (" + row.word + ")";
        case SkippedRow::kEmptyField: return "leeres Feld, ein Wert fehlt";
        case SkippedRow::kEmptyName: return "leeres Feld, der Name fehlt";
        case SkippedRow::kWord: return "Wort statt Zahl (" + row.word + ")";
        case SkippedRow::kNumberCount: return count("Zahlen", row.numbers, r.formatNumbers);
        case SkippedRow::kNameCount: return count("Namen", row.names, r.formatNames);
        case SkippedRow::kAboveData: return "steht vor den Datenzeilen";
    }
    return {};
}

void AppendSkippedRowsEntry(const StatisticReadResult& r) {
    if (r.skipped.empty()) return;
    MessageLogEntry entry(kWarningTitle, kDiagramMessageLogBufferSize);
    const auto n = static_cast<int32_t>(r.skipped.size());
    entry.AddLine("Nicht gelesen: %d %s mit Zahlen vor den Daten (ab Zeile %d)", n, n == 1 ? "Zeile" : "Zeilen",
                  r.firstDataLine);
    const std::size_t named = std::min(r.skipped.size(), kNamedSkippedRows);
    for (std::size_t i = 0; i < named; ++i) {
        const SkippedRow& row = r.skipped[i];
        const std::string why = SkippedRowReason(row, r);
        entry.AddLineText(("Zeile " + std::to_string(row.line) + ": " + why + ": " + row.text).c_str());
    }
    if (const std::size_t rest = r.skipped.size() - named; rest > 0)
        entry.AddLine("... und %zu weitere %s", rest, rest == 1 ? "Zeile" : "Zeilen");
    AppendMessageLogEntry(entry);
}

void AppendReadErrorEntry(const StatisticReadResult& r) {
    MessageLogEntry entry(kErrorTitle, kDiagramMessageLogBufferSize);
    entry.SetLineText(1, kSevereError);
    const char* lineText = r.errorText.c_str();
    switch (r.error) {
        case kNoUniformFormat:
            entry.SetLineText(2, "Kein einheitliches Format!");
            entry.SetLineText(3, "Minimal drei gueltige Zeilen sind erforderlich!");
            entry.SetLineCount("3");
            // The cause where it is plain: the text's encoding, or no TAB in any line.
            if (r.utf8 || r.utf16) {
                entry.SetLineText(4, kUnicodeNotice);
                entry.SetLineText(5, kAnsiHint);
                entry.SetLineCount("5");
            } else if (r.noTabs) {
                entry.SetLineText(4, kNoTabs);
                entry.SetLineText(5, kTabsHint);
                entry.SetLineCount("5");
            }
            break;
        case kNoNumericValues:
            entry.SetLine(2, "Die %d . Zeile enthaelt keine numerische Werte", r.errorLine);
            entry.SetLineText(3, lineText);
            entry.SetLineCount("3");
            break;
        case kTooManyLocations:
            entry.SetLineText(2, "Zu viele Orte!");
            entry.SetLineText(3, lineText);
            entry.SetLineCount("3");
            break;
        case kNumberCountDiffers:
            entry.SetLine(2, "Die %d.te Zeile enthaelt eine vom Format", r.errorLine);
            entry.SetLineText(3, "abweichende Anzahl numerischer Werte,");
            entry.SetLine(4, "%d anstelle von %d!", r.lineNumbers, r.formatNumbers);
            entry.SetLineText(5, lineText);
            entry.SetLineCount("5");
            break;
        case kNameCountDiffers:
            entry.SetLine(2, "Die %d.te Zeile enthaelt eine abweichende", r.errorLine);
            entry.SetLine(3, "Anzahl von Namen: %d anstelle von %d!", r.lineNames, r.formatNames);
            entry.SetLineText(4, lineText);
            entry.SetLineCount("4");
            break;
        case kTooManyNumbers:
            entry.SetLine(2, "%d.te Zeile enthaelt mehr als - 1 0 0 - Werte!", r.errorLine);
            entry.SetLineText(3, lineText);
            entry.SetLineCount("3");
            break;
        case kLocalNumber:
            entry.SetLineText(2, LocalNumberLine(r).c_str());
            entry.SetLineText(3, LocalNumberWord(r).c_str());
            entry.SetLineText(4, kLocalNumberHint);
            entry.SetLineText(5, lineText);
            entry.SetLineCount("5");
            break;
        default:
            return;
    }
    AppendMessageLogEntry(entry);
}

ErrorCode ImportStatisticFile(const char* path, int32_t option, std::unique_ptr<LocationTable>& table) {
    std::string bytes;
    if (!shell::ReadFileBytes(path, bytes, kMaxStatisticDataBytes)) return kFileError;
    StatisticReadResult result = ReadStatisticData(std::move(bytes));
    if (result.error == 0) {
        AppendReadSuccessEntry(*result.table);
        AppendSkippedRowsEntry(result);
        table = std::move(result.table);
        return kNoErr;
    }
    AppendReadErrorEntry(result);
    // The frame shows the file as it is: it is read again from its start.
    if (shell::ReadFileBytes(path, bytes, kMaxStatisticDataBytes)) ShowFileInFrame(bytes, option, result);
    return kNoErr;
}

}  // namespace quenlor
