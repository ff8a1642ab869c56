# The AI library's navigation (its sources are built into the game's
# libraries) with the stand-ins that give it graphs, threat maps and a clock.
target_link_libraries(${QLR_TEST_TARGET} PRIVATE tideshell)
