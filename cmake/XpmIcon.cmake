# Draws an icon file from an XPM picture with the tools that do the job: xpmutils' cxpm checks the
# picture (ImageMagick alone reads some broken ones as transparent pixels), ImageMagick scales it
# and writes PNG, icoutils' icotool writes the Windows icon.
#   cmake -DCXPM=... -DCONVERT=... -DINPUT=MAINICON.xpm -DOUTPUT=icon.png -DSIZE=48 -P XpmIcon.cmake
#   cmake -DCXPM=... -DCONVERT=... -DICOTOOL=... -DINPUT=MAINICON.xpm -DOUTPUT=icon.ico -P XpmIcon.cmake
# A PNG is SIZE x SIZE in 8-bit RGBA, scaled by nearest neighbour. An .ico holds one 16-colour
# entry at the picture's own size; a picture with more colours is refused rather than written
# otherwise.
# The file appears only complete: a failed or interrupted build leaves nothing that looks up to
# date.
cmake_minimum_required(VERSION 3.21)

function(fail reason)
  file(REMOVE ${tmp_png} ${tmp_ico})
  message(FATAL_ERROR "${reason}")
endfunction()

# run(<what went wrong> SILENT|ANY <command...>): SILENT also takes any output for a failure.
function(run what quiet)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(STRIP "${out}\n${err}" said)
  if(NOT rc EQUAL 0 OR (quiet STREQUAL "SILENT" AND NOT said STREQUAL ""))
    fail("${INPUT}: ${what}: ${said}")
  endif()
endfunction()

get_filename_component(ext ${OUTPUT} LAST_EXT)
set(tmp_png ${OUTPUT}.part.png)
set(tmp_ico ${OUTPUT}.part.ico)
# 8-bit RGBA, and no date or time chunk and no text: the same picture gives the same bytes on
# every build.
set(png_options -strip -define png:exclude-chunks=date,time)

run("not a usable XPM picture" ANY ${CXPM} ${INPUT})
if(ext STREQUAL ".png")
  if(NOT SIZE MATCHES "^[1-9][0-9]*$")
    fail("${OUTPUT}: SIZE must be a whole number of pixels, not '${SIZE}'")
  endif()
  run("not a usable XPM picture" ANY ${CONVERT} ${INPUT} -sample ${SIZE}x${SIZE}! ${png_options} PNG32:${tmp_png})
  file(RENAME ${tmp_png} ${OUTPUT})
elseif(ext STREQUAL ".ico")
  run("not a usable XPM picture" ANY ${CONVERT} ${INPUT} ${png_options} PNG32:${tmp_png})
  # icotool only warns, and carries on, when it cannot write the depth it was asked for.
  run("cannot be a 16-colour icon" SILENT ${ICOTOOL} --create --bit-depth=4 --output=${tmp_ico} ${tmp_png})
  file(REMOVE ${tmp_png})
  file(RENAME ${tmp_ico} ${OUTPUT})
else()
  fail("${OUTPUT}: an icon file ends in .png or .ico")
endif()
