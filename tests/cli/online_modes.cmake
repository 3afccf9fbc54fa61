# The stand-in online service as --online sets it. Two seconds of the menu: its sign-in button
# signs in on a first start, and "social_auth" is remembered only when the service took it (ok);
# failing, unreachable and slow services (slow answers after three seconds) leave it unset.
foreach(mode ok offline fail slow)
  file(REMOVE_RECURSE ${OUT}/${mode})
  execute_process(COMMAND ${EXE} --headless --scene MainScene --seconds 2 --online ${mode} --data-dir ${OUT}/${mode}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "--online ${mode}: exit ${rc}\n${err}")
  endif()
  file(READ ${OUT}/${mode}/preferences.json prefs)
  if(mode STREQUAL "ok")
    string(FIND "${prefs}" "\"social_auth\"" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "--online ok: the menu's sign-in was not remembered\n${prefs}")
    endif()
  else()
    string(FIND "${prefs}" "\"social_auth\"" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "--online ${mode}: a sign-in was remembered although the service never took it\n${prefs}")
    endif()
  endif()
endforeach()
