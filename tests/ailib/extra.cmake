# The AI library with the stand-ins that give its path search graphs,
# threat maps and agents. The ThreadSanitizer tree's program, of the threaded
# cases only, links just these; elsewhere the program runs over the game's
# libraries with the stand-ins the game's set-up chooses.
if(QLR_TSAN)
  target_link_libraries(${QLR_TEST_TARGET} PRIVATE tidenavstandins)
else()
  target_link_libraries(${QLR_TEST_TARGET} PRIVATE tideshell)
endif()
