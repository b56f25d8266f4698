#include "wendrik.hpp"

#include <artkit/area_calculation.hpp>
#include <messagelog/message_log.hpp>
#include <shell/module.hpp>
#include <shell/suite_table.hpp>
#include <shell/suites.hpp>

#include <vector>

namespace wendrik {

ErrorCode CalculateAreas(RunSummary* summary) {
    RunSummary done;
    if (summary) *summary = done;

    ArtHandle container = nullptr;
    if (ErrorCode err = artkit::PrepareCalculatedAreasLayer(&container)) return err;

    SelectedAreas selected;
    if (ErrorCode err = artkit::CollectSelectedAreas(selected)) return err;
    done.compoundCount = selected.compoundCount;
    done.areaCount = static_cast<int32_t>(selected.outlines.size());

    const MeasuredAreas measured = MeasureSelectedAreas(selected, kPrecision);
    for (const AreaLabel& label : CombineAreaCompounds(selected, measured, kPrecision)) {
        char text[kLabelTextSize];
        FormatAreaLabel(label.area, text, sizeof text);
        if (ErrorCode err = artkit::WriteAreaLabel(container, measured.outlines[label.record].label, text)) {
            if (summary) *summary = done;
            return err;
        }
        ++done.labelCount;
    }

    MessageLogEntry entry("Area Calculation");
    entry.AddLine("Anzahl berechneter Flaechen: %d", done.areaCount);
    entry.AddLine(
        "davon zusammengesetzte Fl\xE4"
        "chen: %d",
        done.compoundCount);
    entry.SetLineCount("2");
    AppendMessageLogEntry(entry);
    if (summary) *summary = done;
    return kNoErr;
}

namespace {

ErrorCode RunFilter(FilterMessage*) {
    return CalculateAreas();
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Wendrik",
    .suiteTable = shell::kWendrikSuiteTable,
    .filterCapacity = 16394,
    .filterStringBound = 16402,
    .filterName = "Wendrik Filter",
    .hooks = {.runFilter = RunFilter},
};

}  // namespace
}  // namespace wendrik

SHELL_MODULE(wendrik::kModule);
