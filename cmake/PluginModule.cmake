# carto_add_module(<Name> SOURCES <files...> [LIBRARIES <libs...>] [OUTPUT_DIR <dir>] [FOLDER <dir>]
#                  [EXTRA_RESOURCES <scripts...>])
#
# Builds one module twice from the same objects:
#   <Name>_lib  static library for the module's unit tests (includes the module
#               folder, links sdk, the shared code libraries and LIBRARIES);
#   <Name>      the shared object <OUTPUT_DIR or CARTO_PLUGINS_DIR>/<Name>.so
#               that the host loads, exporting PluginMain and nothing else.
# The module's resource scripts (<FOLDER>/resources/*.rc; FOLDER defaults to
# the calling folder) are compiled by rescomp at build time, and the image is
# embedded in the shared object in its own section ".rsrc", which the host
# reads from the file before it loads the module. EXTRA_RESOURCES adds shared
# scripts, such as the template shell's ${CARTO_TEMPLATE_RESOURCES}.

set(CARTO_MODULE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
# The About box, error box and error list of every template-based module.
set(CARTO_TEMPLATE_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/../shell/resources/template.rc)
# The fly-out menu of the palette modules, beside the template's resources.
set(CARTO_PALETTE_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/../shell/resources/palette.rc)

# The dynamic symbol table of a module: PluginMain only. Hidden visibility
# keeps the module's own code out; this version script keeps out whatever the
# static libraries bring, also their default-visibility symbols. It replaces
# --exclude-libs,ALL, which would hide PluginMain itself, since the shell and
# the kit define it in their static libraries.
# Written only when its text changes, so that configuring again relinks nothing.
set(CARTO_MODULE_EXPORTS ${CMAKE_BINARY_DIR}/carto_module_exports.map)
file(CONFIGURE OUTPUT ${CARTO_MODULE_EXPORTS} CONTENT "{\n  global: PluginMain;\n  local: *;\n};\n")

function(carto_add_module name)
  cmake_parse_arguments(M "" "OUTPUT_DIR;FOLDER" "SOURCES;LIBRARIES;EXTRA_RESOURCES" ${ARGN})
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "carto_add_module(${name}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT M_SOURCES)
    message(FATAL_ERROR "carto_add_module(${name}): no SOURCES")
  endif()
  if(NOT M_FOLDER)
    set(M_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_filename_component(folder ${M_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT M_OUTPUT_DIR)
    set(M_OUTPUT_DIR ${CARTO_PLUGINS_DIR})
  endif()
  if(M_OUTPUT_DIR STREQUAL CARTO_PLUGINS_DIR)
    set_property(GLOBAL APPEND PROPERTY CARTO_PLUGIN_MODULES ${name})  # indexed beside the others
  endif()

  # The module's own LIBRARIES come before the shared code libraries: both the
  # template shell and the class-based kit define PluginMain in a static
  # library, and the first archive on the link line that defines it supplies
  # the module's entry. Archives add only the objects a module references.
  set(libs sdk ${M_LIBRARIES})
  foreach(shared carto_artkit carto_geometry carto_messagelog carto_shell)
    if(TARGET ${shared})
      list(APPEND libs ${shared})
    endif()
  endforeach()

  # One compilation serves both builds.
  add_library(${name}_obj OBJECT ${M_SOURCES})
  target_include_directories(${name}_obj PUBLIC ${folder})
  target_link_libraries(${name}_obj PUBLIC ${libs})
  target_compile_options(${name}_obj PRIVATE
    $<$<COMPILE_LANGUAGE:CXX,C>:-fvisibility=hidden>
    $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)

  add_library(${name}_lib STATIC $<TARGET_OBJECTS:${name}_obj>)
  target_include_directories(${name}_lib PUBLIC ${folder})
  target_link_libraries(${name}_lib PUBLIC ${libs})

  # Resources: scripts -> image -> .rsrc section.
  file(GLOB scripts CONFIGURE_DEPENDS ${folder}/resources/*.rc)
  list(SORT scripts)
  list(APPEND scripts ${M_EXTRA_RESOURCES})
  if(NOT scripts)
    message(FATAL_ERROR "carto_add_module(${name}): no resource scripts in ${folder}/resources")
  endif()
  set(image ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.bin)
  add_custom_command(
    OUTPUT ${image}
    COMMAND rescomp --require-pipl -o ${image} ${scripts}
    DEPENDS ${scripts} rescomp
    COMMENT "Compiling the resources of ${name}"
    VERBATIM)
  set(embed ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.S)
  file(CONFIGURE OUTPUT ${embed} CONTENT
"/* The module's resource image in its own section, read by the host from the file. */
    .section .rsrc,\"a\"
    .balign 4
    .incbin \"${image}\"
    .section .note.GNU-stack,\"\",%progbits
")
  set_source_files_properties(${embed} PROPERTIES OBJECT_DEPENDS ${image})

  add_library(${name} MODULE $<TARGET_OBJECTS:${name}_obj> ${embed} ${image})
  target_link_libraries(${name} PRIVATE ${libs})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIR}
    LINK_DEPENDS ${CARTO_MODULE_EXPORTS})
  target_link_options(${name} PRIVATE
    -Wl,--no-undefined
    -Wl,--version-script=${CARTO_MODULE_EXPORTS})
endfunction()
