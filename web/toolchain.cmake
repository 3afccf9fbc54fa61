# Cross-compiles to WebAssembly with Debian's emscripten against the libraries scripts/web builds.
# TF_WEB_PREFIX names their install folder (also read from the environment, for try_compile).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT TF_WEB_PREFIX)
  set(TF_WEB_PREFIX "$ENV{TF_WEB_PREFIX}")
endif()
if(NOT TF_WEB_PREFIX)
  message(FATAL_ERROR "TF_WEB_PREFIX is not set: build through scripts/web")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${TF_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${TF_WEB_PREFIX}")
# The sysroot's own SDL2 config asks for the SDL port, which would download.
set(SDL2_DIR "${TF_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "" FORCE)

# Wasm exceptions: smaller and faster than the JavaScript ones.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions -Wno-deprecated-experimental-coroutine")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
