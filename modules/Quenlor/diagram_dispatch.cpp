#include "diagram_builders.hpp"
#include "quenlor.hpp"

#include <shell/suites.hpp>

#include <array>

namespace quenlor {

namespace {

constexpr std::array kKinds{
    DiagramKind{1, BuildSectorDiagrams},
    DiagramKind{2, BuildWingDiagrams},
    DiagramKind{6, BuildSubdividedBarRows},
    DiagramKind{7, BuildWholeBarRows},
    DiagramKind{8, BuildSubdividedWingDiagrams},
    DiagramKind{10, BuildScaledSymbolDiagrams},
    DiagramKind{12, BuildClassSymbolDiagrams},
    DiagramKind{13, BuildTriangleClasses},
    DiagramKind{14, BuildAreaColouring},
    DiagramKind{16, BuildRegionalisation},
};

// The layer "VRO diagrams", made above all layers when missing, as the
// current layer.
ErrorCode MakeDiagramLayerCurrent() {
    if (!sLayer) return kSuiteNotFound;
    LayerHandle layer = nullptr;
    sLayer->GetLayerByTitle(&layer, kDiagramLayerTitle);
    if (layer == nullptr) {
        sLayer->InsertLayer(nullptr, kPlaceAboveAll, &layer);
        if (layer != nullptr) sLayer->SetLayerTitle(layer, kDiagramLayerTitle);
    }
    return sLayer->SetCurrentLayer(layer);
}

}  // namespace

std::span<const DiagramKind> DiagramKinds() {
    return kKinds;
}

DiagramBuilder FindDiagramBuilder(int16_t type) {
    for (const DiagramKind& kind : kKinds)
        if (kind.type == type) return kind.build;
    return nullptr;
}

ErrorCode RunDiagrams(const DiagramParameters& parameters, LocationTable* table, PluginRef plugin,
                      MemHandle parameterHandle) {
    if (parameters.cancelled != 0 || table == nullptr || table->records.empty()) return kNoErr;
    if (ErrorCode err = MakeDiagramLayerCurrent()) return err;
    const DiagramBuilder build = FindDiagramBuilder(parameters.diagramType);
    if (build == nullptr) return kNoErr;
    return build(DiagramRequest{parameters, *table, plugin, parameterHandle});
}

ErrorCode RunDiagramFilter(FilterMessage* message) {
    if (message == nullptr || message->parameters == nullptr || !sMdMemory) return kNoErr;
    int32_t size = 0;
    void* block = nullptr;
    if (sMdMemory->GetHandleSize(message->parameters, &size) != kNoErr ||
        size < static_cast<int32_t>(sizeof(DiagramParameters)) ||
        sMdMemory->GetPointer(message->parameters, &block) != kNoErr || block == nullptr)
        return kNoErr;
    // A copy: the builders run host calls that may move the block.
    const DiagramParameters parameters = *static_cast<const DiagramParameters*>(block);
    return RunDiagrams(parameters, CurrentLocationTable(), message->d.plugin, message->parameters);
}

}  // namespace quenlor
