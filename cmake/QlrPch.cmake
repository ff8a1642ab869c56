# qlr_pch_owner(<target> <header>...): an object library that only builds the
# precompiled header of the headers given (standard ones as <name>, the
# engine's as [["dir/name.h"]]), for the programs that take it with
# target_precompile_headers(<program> REUSE_FROM <target>). Those programs
# and the owner compile with the same flags: the caller gives the owner the
# libraries and options the programs have in common. Flags a program adds of
# its own (include folders, definitions no listed header tests) leave the
# header's meaning as it is.
function(qlr_pch_owner target)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// The translation unit of the precompiled header alone.\n")
  add_library(${target} OBJECT ${src})
  target_precompile_headers(${target} PRIVATE ${ARGN})
  # Compiled as the programs' code is: position-independent for an
  # executable, not for a shared library (clang takes no precompiled header
  # of the other kind).
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  if(CMAKE_POSITION_INDEPENDENT_CODE)
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
  # No modification times of the headers inside the precompiled header: a
  # compiler cache that restores it (with pch_defines sloppiness) then does
  # not leave a header that looks changed to clang.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
