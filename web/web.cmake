# The browser build: the game as a page, its script, the wasm and the packed content.
set(TF_WEB_DIR "${CMAKE_SOURCE_DIR}/web")
set_target_properties(thrustfall PROPERTIES SUFFIX ".html")
target_link_options(thrustfall PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sMINIFY_HTML=0  # Debian's emcc fails minifying HTML
  # SDL's audio calls these; emscripten's SDL port would add them.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${TF_WEB_DIR}/library_funcs.json"
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString
  "SHELL:--pre-js ${TF_WEB_DIR}/pre.js"
  "SHELL:--shell-file ${TF_WEB_DIR}/shell.html"
  "SHELL:--preload-file ${TF_CONTENT_DIR}@/content")
set_property(TARGET thrustfall APPEND PROPERTY LINK_DEPENDS
  "${TF_WEB_DIR}/pre.js" "${TF_WEB_DIR}/shell.html" "${TF_WEB_DIR}/library_funcs.json")
