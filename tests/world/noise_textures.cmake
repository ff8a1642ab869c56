# Runs the noise texture tool into a scratch folder and compares what it
# writes with the data folder's files: the textures there are the tool's,
# byte for byte.
#   cmake -DTOOL=... -DDATA=... -DWORK=... -P noise_textures.cmake
foreach(var TOOL DATA WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "noise_textures.cmake: ${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${TOOL}" "${WORK}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (${rc})")
endif()
foreach(name textures/noise.dds shaders/textures/noise32x32.dds)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${name}" "${DATA}/${name}" RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${DATA}/${name} is not what the tool writes")
  endif()
endforeach()
