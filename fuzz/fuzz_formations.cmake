# The formations' reader and assignment: of the AI library, only their own
# sources, which need no more than the engine.
target_sources(fuzz_formations PRIVATE ${PROJECT_SOURCE_DIR}/src/AILib/FormationAssignment.cpp
               ${PROJECT_SOURCE_DIR}/src/AILib/FormationHolder.cpp ${PROJECT_SOURCE_DIR}/src/AILib/FormationLibrary.cpp
               ${PROJECT_SOURCE_DIR}/src/AILib/FormationSlot.cpp)
target_include_directories(fuzz_formations PRIVATE ${PROJECT_SOURCE_DIR}/src)
