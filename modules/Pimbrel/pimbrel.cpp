#include "pimbrel.hpp"

#include <artkit/selection.hpp>
#include <messagelog/message_log.hpp>
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/shell.hpp>
#include <shell/strings.hpp>
#include <shell/suites.hpp>

#include <cstring>

namespace pimbrel {
namespace {

// The art's name, cut to its first 100 characters.
ErrorCode ReadName(ArtHandle art, char (&name)[kNameSize]) {
    std::memset(name, 0, sizeof name);
    int32_t isDefault = 0;
    const ErrorCode err = sArt->GetArtName(art, name, static_cast<int32_t>(sizeof name), &isDefault);
    name[kNameSize - 1] = '\0';
    return err;
}

// A name equal to the text contains it too.
bool NameMatches(const char* name, const char* text) { return ContainsText(name, text) != 0; }

// The first object of the symbol reference layer: its name and bounds are
// read (and not used); a missing layer or object ends the run.
ErrorCode ReadFirstSymbolReference() {
    LayerHandle layer = nullptr;
    if (ErrorCode err = sLayer->GetLayerByTitle(&layer, kSymbolReferenceLayer)) return err;
    ArtHandle root = nullptr;
    if (ErrorCode err = sArt->GetFirstArtOfLayer(layer, &root)) return err;
    ArtHandle first = nullptr;
    if (ErrorCode err = sArt->GetArtFirstChild(root, &first)) return err;
    char name[kNameSize];
    if (ErrorCode err = ReadName(first, name)) return err;
    FloatRect bounds{};
    return sArt->GetArtBounds(first, &bounds);
}

}  // namespace

int32_t ContainsText(const char* text, const char* part) {
    return std::strstr(text, part) != nullptr ? 1 : 0;
}

ErrorCode KeepSelectedByName(const PimbrelParameters& parameters, KeepCounts* counts) {
    char text[kNameSize];
    std::memcpy(text, parameters.text, sizeof text);
    text[kNameSize - 1] = '\0';

    if (ErrorCode err = ReadFirstSymbolReference()) return err;

    artkit::MatchGuard matches;
    int32_t matchCount = 0, segmentTotal = 0;
    if (ErrorCode err = artkit::CollectSelectedPathsNoDispose(&matches.handle, &matchCount, &segmentTotal, 0)) return err;
    artkit::ArtSetGuard paths;
    int32_t count = 0;
    if (ErrorCode err = artkit::CollectSelectedArtByKind(&paths.set, artkit::kArtKindPath, &count, 0)) return err;

    KeepCounts result;
    for (int32_t i = 0; i < count; ++i) {
        ArtHandle art = nullptr;
        if (ErrorCode err = sArtSet->IndexArtSet(paths.set, i, &art)) return err;
        int16_t type = kUnknownArt;
        if (ErrorCode err = sArt->GetArtType(art, &type)) return err;
        if (type != kPathArt) continue;
        ++result.selected;

        char name[kNameSize];
        if (ErrorCode err = ReadName(art, name)) return err;
        bool keep = NameMatches(name, text);
        if (!keep) {
            ArtHandle parent = nullptr;
            if (ErrorCode err = sArt->GetArtParent(art, &parent)) return err;
            if (parent) {
                if (ErrorCode err = ReadName(parent, name)) return err;
                keep = NameMatches(name, text);
            }
        }
        if (keep) {
            if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, kArtSelected)) return err;
            ++result.kept;
        } else {
            if (ErrorCode err = sArt->SetArtUserAttr(art, kArtSelected, 0)) return err;
        }
        if (counts) *counts = result;
    }

    MessageLogEntry entry("Pimbrel");
    entry.SetLineCount("2");
    entry.AddLine("Von %d selektierten Path's", result.selected);
    entry.AddLine("verbleiben %d selektiert.", result.kept);
    AppendMessageLogEntry(entry);
    if (counts) *counts = result;
    return kNoErr;
}

void WriteDefaults(void* block) {
    shell::CopyCStringBounded(static_cast<PimbrelParameters*>(block)->text, kDefaultSearchText, kNameSize);
}

ErrorCode InitDialog(DialogRef dialog) {
    char text[kNameSize] = {};
    if (const auto* block = shell::DialogBlock<PimbrelParameters>(dialog)) {
        std::memcpy(text, block->text, sizeof text);
        text[kNameSize - 1] = '\0';
    }
    shell::SetUpEditText(dialog, kSearchTextItem, text);
    shell::HookItem(dialog, kDialogOK, ReadSearchText);
    return kNoErr;
}

void ReadSearchText(ItemRef item, NotifierRef notifier) {
    shell::PassToDefaultNotify(item, notifier);
    if (!item || !sADMItem) return;
    DialogRef dialog = sADMItem->GetDialog(item);
    if (auto* block = shell::DialogBlock<PimbrelParameters>(dialog))
        shell::ReadItemText(dialog, kSearchTextItem, block->text, sizeof block->text);
}

namespace {

ErrorCode RunFilter(FilterMessage* message) {
    const auto* block = shell::ParameterBlockAs<PimbrelParameters>(message);
    if (!block) return kBadParameter;
    return KeepSelectedByName(*block);
}

constexpr shell::ModuleDescription kModule{
    .pluginName = "Pimbrel",
    .suiteTable = shell::kStandardSuiteTable,
    .filterCapacity = 100,
    .filterStringBound = 200,
    .filterName = "Pimbrel Filter",
    .parameters = {.blockSize = sizeof(PimbrelParameters),
                   .writeDefaults = WriteDefaults,
                   .dialogName = "Pimbrel Plug-in Dialog",
                   .init = InitDialog},
    .hooks = {.runFilter = RunFilter},
};

}  // namespace
}  // namespace pimbrel

SHELL_MODULE(pimbrel::kModule);
