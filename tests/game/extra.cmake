# The game's application shell; the start-up cases run the game program on
# copies of its data root. The ThreadSanitizer tree's program holds only the
# threaded cases, none of which starts the game, and builds no game program
# (its allocation operators and the thread checker's would clash).
target_link_libraries(${QLR_TEST_TARGET} PRIVATE tideshell)
if(NOT QLR_TSAN)
  add_dependencies(${QLR_TEST_TARGET} Tidegame)
endif()
target_compile_definitions(${QLR_TEST_TARGET} PRIVATE TIDEGAME_DIR="${CMAKE_BINARY_DIR}/tidegame")
