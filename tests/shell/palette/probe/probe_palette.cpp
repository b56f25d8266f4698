// A second palette module for the palette shell's tests (not one of the
// modules): the shell with other constants, a fly-out button whose entries
// are read by the popups' notify procedure, and a size that is never read
// back, beside Darkune in one plug-ins folder.
#include <shell/filters.hpp>
#include <shell/module.hpp>
#include <shell/palette.hpp>
#include <shell/suite_table.hpp>

namespace {

constexpr shell::PaletteDescription kPalette{
    .dialogName = "Probe",
    .dialogResource = 16000,
    .itemName = "Probe Dialog",
    .hideText = "Hide Probe",
    .showText = "Show Probe",
    .aboutTitle = "About Probe",
    .aboutText = "Palette for the tests",
    .defaultWidth = 150,
    .defaultHeight = 100,
    .readSizeKey = false,
    .flyoutNotify = shell::OnUserChanged,
};

constexpr shell::ModuleDescription kModule{
    .pluginName = "Probe",
    .suiteTable = shell::kSelectedSuiteTable,
    .globals = shell::PaletteGlobalsLayout(),
    .hooks = shell::kPaletteHooks,
    .palette = &kPalette,
};

}  // namespace

SHELL_MODULE(kModule);
