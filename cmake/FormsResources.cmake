# Resources compiled into a program: window layouts (named after the window class in upper
# case) and the program icon. On Windows they go into the executable's resource section; the
# other backends get a generated source that registers each one with the layer.

set(FORMS_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake)

# forms_add_resources(<target> NAME <resource> FILE <path> [NAME ... FILE ...])
function(forms_add_resources target)
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 4)
    math(EXPR iname "${i} + 1")
    math(EXPR ifile "${i} + 3")
    list(GET args ${iname} name)
    list(GET args ${ifile} file)
    get_filename_component(file ${file} ABSOLUTE)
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
# XPM text. The desktop backends turn it into what their platform needs.
function(forms_add_icon target xpm)
  if(FORMS_BACKEND STREQUAL "win32")
    forms_win32_add_icon(${target} ${xpm})
  else()
    forms_add_resources(${target} NAME MAINICON FILE ${xpm})
  endif()
endfunction()
