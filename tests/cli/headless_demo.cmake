# Runs the game headless on the demo scene and checks the report.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${EXE} --headless --scene Demo --seconds 1 --seed 7 --data-dir ${OUT}/data
                        --report ${OUT}/r.json
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit ${rc}\n${out}\n${err}")
endif()
file(READ ${OUT}/r.json report)
string(JSON scene GET "${report}" scene)
string(JSON outcome GET "${report}" outcome)
string(JSON frames GET "${report}" frames)
string(JSON steps GET "${report}" fixed_steps)
if(NOT scene STREQUAL "Demo" OR NOT outcome STREQUAL "none" OR frames LESS 1 OR NOT steps EQUAL 50)
  message(FATAL_ERROR "unexpected report: ${report}")
endif()
