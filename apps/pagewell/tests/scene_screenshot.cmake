# Runs the program on one preview scene with a screenshot and checks that a PNG of the scene's
# window size was written. Called with -DPROGRAM= -DSCENE= -DOUTPUT= -DWIDTH= -DHEIGHT=.

file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${PROGRAM}" --scene "${SCENE}" --screenshot "${OUTPUT}" RESULT_VARIABLE status
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pagewell --scene ${SCENE} ended with ${status}: ${errors}")
endif()
if(NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "no screenshot was written for ${SCENE}: ${errors}")
endif()
file(READ "${OUTPUT}" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 8 width_hex)
string(SUBSTRING "${header}" 40 8 height_hex)
math(EXPR width "0x${width_hex}")
math(EXPR height "0x${height_hex}")
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL WIDTH OR NOT height EQUAL HEIGHT)
  message(FATAL_ERROR "${SCENE}: expected a ${WIDTH}x${HEIGHT} PNG, got ${signature} ${width}x${height}")
endif()
