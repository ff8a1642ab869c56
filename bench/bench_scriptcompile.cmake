# The compiled program is written at build time by gen_script_program.py, as
# script source and as Lua; the comparison is Lua 5.4 through its C API.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLR_LUA REQUIRED IMPORTED_TARGET lua5.4)
set(QLR_BENCH_PROGRAM ${CMAKE_CURRENT_BINARY_DIR}/scriptcompile_program)
add_custom_command(
  OUTPUT ${QLR_BENCH_PROGRAM}.c ${QLR_BENCH_PROGRAM}.lua
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/gen_script_program.py
          ${QLR_BENCH_PROGRAM}.c ${QLR_BENCH_PROGRAM}.lua --lines 20000 --functions 950
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen_script_program.py
  COMMENT "Writing the compile benchmark's program")
add_custom_target(bench_scriptcompile_program DEPENDS ${QLR_BENCH_PROGRAM}.c ${QLR_BENCH_PROGRAM}.lua)
add_dependencies(bench_scriptcompile bench_scriptcompile_program)
target_compile_definitions(bench_scriptcompile PRIVATE QLR_BENCH_PROGRAM_SCRIPT="${QLR_BENCH_PROGRAM}.c"
                                                       QLR_BENCH_PROGRAM_LUA="${QLR_BENCH_PROGRAM}.lua")
target_link_libraries(bench_scriptcompile PRIVATE PkgConfig::QLR_LUA)
