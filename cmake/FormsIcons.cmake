# Icon files drawn at build time from a program's XPM picture; XpmIcon.cmake holds the commands.
find_program(FORMS_CXPM cxpm)
find_program(FORMS_CONVERT convert)
find_program(FORMS_ICOTOOL icotool)
set(FORMS_XPM_ICON_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/XpmIcon.cmake)

# forms_icon_file(<MAINICON.xpm> <OUTPUT.png|.ico> [SIZE <pixels>] [COMMENT <text>]): the custom
# command that writes OUTPUT (a PNG of SIZE x SIZE, or a 16-colour .ico at the picture's size).
function(forms_icon_file xpm output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SIZE;COMMENT" "")
  get_filename_component(xpm ${xpm} ABSOLUTE)
  set(tools FORMS_CXPM FORMS_CONVERT)
  if(output MATCHES "\\.ico$")
    list(APPEND tools FORMS_ICOTOOL)
  endif()
  foreach(tool IN LISTS tools)
    if(NOT ${tool})
      message(FATAL_ERROR "${tool}: not found; drawing the icons needs xpmutils, imagemagick and "
        "icoutils (scripts/install-deps.sh fltk, or win32 for the Windows builds)")
    endif()
  endforeach()
  get_filename_component(dir ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -DCXPM=${FORMS_CXPM} -DCONVERT=${FORMS_CONVERT} -DICOTOOL=${FORMS_ICOTOOL}
      -DINPUT=${xpm} -DOUTPUT=${output} -DSIZE=${arg_SIZE} -P ${FORMS_XPM_ICON_SCRIPT}
    DEPENDS ${xpm} ${FORMS_XPM_ICON_SCRIPT}
    COMMENT "${arg_COMMENT}"
    VERBATIM)
endfunction()
