# Resources compiled into a program: window layouts (named after the window class in upper
# case) and the program icon. On Windows they go into the executable's resource section; the
# other backends get a generated source that registers each one with the layer.

set(FORMS_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake)

if(FORMS_BACKEND STREQUAL "win32")
  # windres compiles the resource scripts; enabled here, at the top level, for every target.
  enable_language(RC)
  set(FORMS_WIN32_DIR ${CMAKE_CURRENT_LIST_DIR}/../forms/win32)
  include(FormsIcons)
endif()

# forms_add_resources(<target> NAME <resource> FILE <path> [NAME ... FILE ...])
function(forms_add_resources target)
  # The NAME/FILE pairs as two lists, the files as absolute paths.
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  set(names)
  set(files)
  foreach(i RANGE 0 ${last} 4)
    math(EXPR iname "${i} + 1")
    math(EXPR ifile "${i} + 3")
    list(GET args ${iname} name)
    list(GET args ${ifile} file)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND names ${name})
    list(APPEND files ${file})
  endforeach()
  if(FORMS_BACKEND STREQUAL "win32")
    _forms_win32_add_resources(${target} "${names}" "${files}")
    return()
  endif()
  foreach(name file IN ZIP_LISTS names files)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${name}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DINPUT=${file} -DOUTPUT=${out} -P ${FORMS_EMBED_SCRIPT}
      DEPENDS ${file} ${FORMS_EMBED_SCRIPT}
      COMMENT "Embedding ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()

# forms_add_icon(<target> <MAINICON.xpm>): the program's icon, a 32 x 32, 16-colour picture in
# XPM text. The desktop backends turn it into what their platform needs; in the browser the site
# carries it as pictures beside the page (cmake/FormsSite.cmake), and the program needs none.
function(forms_add_icon target xpm)
  if(FORMS_BACKEND STREQUAL "win32")
    forms_win32_add_icon(${target} ${xpm})
  elseif(FORMS_BACKEND STREQUAL "fltk")
    _forms_add_xpm_icon(${target} ${xpm})
  endif()
endfunction()

# An XPM picture is a C array of strings: the Linux desktop compiles it in as it is and hands it
# to FLTK's XPM reader.
function(_forms_add_xpm_icon target xpm)
  get_filename_component(xpm ${xpm} ABSOLUTE)
  file(READ ${xpm} text)
  if(NOT text MATCHES "static const char *\\* *([A-Za-z_][A-Za-z_0-9]*) *\\[\\]")
    message(FATAL_ERROR "${xpm}: expected an XPM picture as a 'static const char *NAME[]' array")
  endif()
  set(array ${CMAKE_MATCH_1})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${target}_icon.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT [[// Generated for @target@; do not edit: the program's icon.
#include "fltk/icon.h"

namespace {
#include "@xpm@"
const forms::fltk::ProgramIcon kProgramIcon(@array@);
}  // namespace
]] @ONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${xpm})
  target_sources(${target} PRIVATE ${out})
endfunction()

if(FORMS_BACKEND STREQUAL "win32")
  # Each resource as raw data (RCDATA) under its own name, in one script per target.
  function(_forms_win32_add_resources target names files)
    set(script "// Generated for ${target}; do not edit.\n")
    foreach(name file IN ZIP_LISTS names files)
      string(APPEND script "${name} RCDATA \"${file}\"\n")
    endforeach()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/resources/${target}.rc)
    file(CONFIGURE OUTPUT ${rc} CONTENT "${script}" @ONLY)
    # windres reads the files itself; the build must know to compile again when they change.
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${files}")
    target_sources(${target} PRIVATE ${rc})
  endfunction()

  # forms_win32_add_icon(<target> <MAINICON.xpm>): the icon as MAINICON, with the program's
  # version information and its manifest (visual styles, per-monitor density, UTF-8).
  function(forms_win32_add_icon target xpm)
    get_filename_component(xpm ${xpm} ABSOLUTE)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources)
    set(ico ${dir}/${target}.ico)
    forms_icon_file(${xpm} ${ico} COMMENT "Converting ${target}'s icon")
    set(FORMS_RC_TARGET ${target})
    set(FORMS_RC_ICON ${ico})
    # Windows writes a version as four numbers: the project's three and a zero.
    set(FORMS_RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
    set(FORMS_RC_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
    set(FORMS_RC_MANIFEST ${dir}/${target}.manifest)
    configure_file(${FORMS_WIN32_DIR}/app.manifest.in ${FORMS_RC_MANIFEST} @ONLY)
    set(rc ${dir}/${target}_program.rc)
    configure_file(${FORMS_WIN32_DIR}/program.rc.in ${rc} @ONLY)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${ico};${FORMS_RC_MANIFEST}")
    target_sources(${target} PRIVATE ${rc} ${ico})
  endfunction()
endif()
