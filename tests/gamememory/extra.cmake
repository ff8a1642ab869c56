# The game program's global allocation operators, compiled into this program
# alone so that every other test program keeps the default ones.
target_sources(${QLR_TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/src/ZeveDed/Core/memory.cpp)
