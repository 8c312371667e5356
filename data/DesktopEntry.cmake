# Run when installing (see forms_install_program): writes a program's desktop entry with the
# program's absolute installed path in TryExec and Exec, so that a launcher finds it whatever
# PATH it has (root's lacks /usr/games, for one). The path is worked out here, at install time,
# since `cmake --install --prefix` may name another prefix than the build was configured with.
#
# In: TEMPLATE (the entry, with @FORMS_ENTRY_TRY_EXEC@ and @FORMS_ENTRY_EXEC@), PROGRAM (the
# program's file name), BINDIR and DATADIR (as GNUInstallDirs gives them, relative to the
# prefix or absolute), WORK (a folder of the build for the finished entry).

function(desktop_entry_exec_value path out)
  # A desktop entry's Exec is a command line: an argument with a reserved character is quoted,
  # and in quotes '"', '`', '$' and '\' take a backslash. The line is then a string value, in
  # which each '\' is written twice, and '%' is written twice as it would start a field code.
  set(arg "${path}")
  if(arg MATCHES "[] \t\"'\\\\<>~|&;$*?#()`[]")
    foreach(c "\\" "\"" "`" "$")
      string(REPLACE "${c}" "\\${c}" arg "${arg}")
    endforeach()
    set(arg "\"${arg}\"")
  endif()
  string(REPLACE "\\" "\\\\" arg "${arg}")
  string(REPLACE "%" "%%" arg "${arg}")
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

if(IS_ABSOLUTE "${BINDIR}")
  set(bindir "${BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${BINDIR}")
endif()
if(IS_ABSOLUTE "${DATADIR}")
  set(datadir "${DATADIR}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${DATADIR}")
endif()
set(path "${bindir}/${PROGRAM}")
# A control character could not be written in the entry as a path the launcher would read back.
string(ASCII 1 first)
string(ASCII 31 last)
string(ASCII 127 delete)
if(path MATCHES "[${first}-${last}${delete}]")
  message(FATAL_ERROR "cannot write a desktop entry for ${PROGRAM}: its path holds a control character")
endif()

# TryExec is a plain string value: only '\' is written twice.
string(REPLACE "\\" "\\\\" FORMS_ENTRY_TRY_EXEC "${path}")
desktop_entry_exec_value("${path}" FORMS_ENTRY_EXEC)
get_filename_component(name "${TEMPLATE}" NAME_WLE)
configure_file("${TEMPLATE}" "${WORK}/${name}" @ONLY)
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${WORK}/${name}")
