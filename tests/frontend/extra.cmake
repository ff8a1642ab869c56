# The front end over the application shell.
target_link_libraries(${QLR_TEST_TARGET} PRIVATE tideshell)
