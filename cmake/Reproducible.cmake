# Builds carry no path of the machine that made them: the source and build folders are written
# as relative paths wherever the compiler records a file name (__FILE__, debug information), so
# two checkouts of one commit in different folders compile to the same bytes.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
endif()
