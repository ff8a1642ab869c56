set_target_properties(${QLR_TEST_TARGET} PROPERTIES ENABLE_EXPORTS ON) # named frames in crash reports
