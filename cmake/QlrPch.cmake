# qlr_pch_owner(<target> [LIBRARY <library>] <header>...): an object library
# that only builds the precompiled header of the headers given (standard ones
# as <name>, the engine's as [["dir/name.h"]]), for the targets that take it
# with target_precompile_headers(<target> REUSE_FROM <owner>). Those targets
# and the owner compile with the same flags: the caller gives the owner the
# libraries and options the targets have in common. Flags a target adds of
# its own (include folders, definitions no listed header tests) leave the
# header's meaning as it is.
#
# Without LIBRARY the users are executables; with LIBRARY they are libraries
# of the kind of <library> (its type and POSITION_INDEPENDENT_CODE), and all
# of them must be of that kind.
function(qlr_pch_owner target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY" "")
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// The translation unit of the precompiled header alone.\n")
  add_library(${target} OBJECT ${src})
  target_precompile_headers(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS})
  # Compiled as the users' code is (clang takes no precompiled header built
  # with another position-independence setting): a shared library's code and
  # a static library's of a tree that asks for it are position-independent
  # (-fPIC); an executable's is -fPIE when the tree asks for it.
  if(arg_LIBRARY)
    get_target_property(type ${arg_LIBRARY} TYPE)
    get_target_property(pic ${arg_LIBRARY} POSITION_INDEPENDENT_CODE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY" OR pic)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    else()
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    endif()
  else()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    if(CMAKE_POSITION_INDEPENDENT_CODE)
      target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
  endif()
  # No modification times of the headers inside the precompiled header: a
  # compiler cache that restores it (with pch_defines sloppiness) then does
  # not leave a header that looks changed to clang.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
