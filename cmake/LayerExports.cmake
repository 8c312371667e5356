# Writes the linker options that export from a program the layer's functions a module leaves
# undefined (MODULE, read with NM), and the type information of the layer's classes its
# dynamic_casts need, to OUTPUT, and the same list as a comment into SOURCE, a source of the
# programs' desktop library: both are rewritten only when the list changes, and the programs are
# then linked again with it.
execute_process(COMMAND ${NM} --dynamic --undefined-only --format=just-symbols ${MODULE}
                OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" symbols "${symbols}")
set(options "")
foreach(symbol IN LISTS symbols)
  if(symbol MATCHES "^_Z(TI)?N?K?5forms")
    string(APPEND options "--require-defined=${symbol}\n--export-dynamic-symbol=${symbol}\n")
  endif()
endforeach()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${options}" @ONLY)
string(REPLACE "\n" "\n// " listed "${options}")
file(CONFIGURE OUTPUT ${SOURCE} CONTENT "// The layer's functions the Wayland module calls, exported by the program (generated):\n// ${listed}\nnamespace forms {}\n" @ONLY)
