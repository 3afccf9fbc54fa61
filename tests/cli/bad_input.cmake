# Bad arguments and content that cannot load end with exit status 2 and a message naming the fault.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/content/scenes)
file(WRITE ${OUT}/content/project.json "{\"scenes\":[{\"name\":\"Bad\",\"file\":\"scenes/Bad.json\"}]}")
file(WRITE ${OUT}/content/scenes/Bad.json "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"Nope\"}]}]}")

function(expect_exit2 expected)
  execute_process(COMMAND ${EXE} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "expected exit 2 from ${ARGN}, got ${rc}\n${err}")
  endif()
  string(FIND "${err}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected '${expected}' in the message of ${ARGN}:\n${err}")
  endif()
endfunction()

expect_exit2("unknown argument --bogus" --bogus)
expect_exit2("--seconds takes" --headless --scene Demo --seconds soon)
expect_exit2("--headless needs --scene" --headless)
expect_exit2("exclude each other" --headless --scene Demo --autopilot --replay r.json)
expect_exit2("no scene named \"Nowhere\"" --headless --scene Nowhere --seconds 0 --data-dir ${OUT}/data)
expect_exit2("content/scenes/Bad.json objects[0].components[0].type: unknown component type \"Nope\""
             --headless --scene Bad --seconds 0 --content-dir ${OUT}/content --data-dir ${OUT}/data)
