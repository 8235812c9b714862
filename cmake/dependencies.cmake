# Third-party libraries, installed by scripts/setup.sh; nothing is vendored.

# nlohmann JSON. For mingw only the header tree may be visible: /usr/include
# as a whole would pull glibc headers into the Windows build.
set(_json_shim ${CMAKE_BINARY_DIR}/deps/json-include)
file(MAKE_DIRECTORY ${_json_shim})
if(NOT EXISTS ${_json_shim}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${_json_shim}/nlohmann SYMBOLIC)
endif()
add_library(json INTERFACE)
target_include_directories(json SYSTEM INTERFACE ${_json_shim})

# qrcodegen: Debian's library natively, its sources (fetched by setup.sh) for Windows.
if(WIN32)
  set(_qr ${QUILLMAR_DEPS_DIR}/qrcodegen/cpp)
  if(NOT EXISTS ${_qr}/qrcodegen.cpp)
    message(FATAL_ERROR "qrcodegen sources missing: run scripts/setup.sh")
  endif()
  add_library(qrcodegen STATIC ${_qr}/qrcodegen.cpp)
  target_include_directories(qrcodegen SYSTEM PUBLIC ${_qr})
  target_compile_options(qrcodegen PRIVATE -w)
else()
  find_library(QRCODEGEN_LIB qrcodegencpp REQUIRED)
  find_path(QRCODEGEN_INCLUDE qrcodegen.hpp PATH_SUFFIXES qrcodegencpp qrcodegen REQUIRED)
  add_library(qrcodegen INTERFACE)
  target_link_libraries(qrcodegen INTERFACE ${QRCODEGEN_LIB})
  target_include_directories(qrcodegen SYSTEM INTERFACE ${QRCODEGEN_INCLUDE})
endif()

if(QUILLMAR_TESTS)
  if(WIN32)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()

if(QUILLMAR_BENCHMARKS AND NOT WIN32)
  find_package(benchmark REQUIRED)
endif()
