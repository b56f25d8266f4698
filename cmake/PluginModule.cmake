# carto_add_module(<Name> SOURCES <files...> [LIBRARIES <libs...>] [OUTPUT_DIR <dir>])
# Builds modules/<Name> twice: the static library <Name>_lib for unit tests,
# and the shared object <OUTPUT_DIR or plugins>/<Name>.so that the host loads,
# with its compiled resources embedded in their own ELF section.
function(carto_add_module name)
  cmake_parse_arguments(M "" "OUTPUT_DIR" "SOURCES;LIBRARIES" ${ARGN})
  message(FATAL_ERROR "carto_add_module is not implemented yet")
endfunction()
