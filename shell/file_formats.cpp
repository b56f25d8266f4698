#include <shell/file_formats.hpp>
#include <shell/module.hpp>
#include <shell/strings.hpp>
#include <shell/suites.hpp>

namespace shell {

ErrorCode RegisterFileFormat(HostMessage* message, const char* name, const char* menuTitle, const char* extension,
                             int32_t options) {
    PluginGlobals* globals = Globals();
    if (!globals) return kUnexpectedException;
    globals->fileFormatChecks = 0;
    if (!sFileFormat) return kSuiteNotFound;
    char title[1024];
    CopyCStringBounded(title, menuTitle, 560);  // at most 559 characters
    const FileFormatData data{0, ToLengthPrefixed(title, sizeof title), 0, extension};
    return sFileFormat->AddFileFormat(message->plugin, name, &data, options, &globals->fileFormat);
}

ErrorCode AnswerFileFormatCheck(FileFormatMessage*) {
    PluginGlobals* globals = Globals();
    if (!globals) return kNoErr;
    if (globals->fileFormatChecks < 2) ++globals->fileFormatChecks;
    return globals->fileFormatChecks == 1 ? 1 : 0;
}

}  // namespace shell
