# Warnings and sanitizers for our own targets only; third-party headers come in as SYSTEM.
add_library(zr_compile_options INTERFACE)
target_compile_options(zr_compile_options INTERFACE -Wall -Wextra)

# Assertions and log lines name source files by their path in the repository,
# never the folder a build machine keeps it in: the compiler may see the sources
# by their absolute path or, through ccache's base folder, relative to the build.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
file(RELATIVE_PATH ZR_SOURCE_FROM_BUILD ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" ZR_SOURCE_FROM_BUILD "${ZR_SOURCE_FROM_BUILD}")
if(ZR_SOURCE_FROM_BUILD)
  add_compile_options(-ffile-prefix-map=${ZR_SOURCE_FROM_BUILD}/=)
endif()

# Every symbol bound at start-up, not at its first call: a glyph worker may be cut anywhere
# within a FreeType or libpng call, and must not be in the dynamic linker then, binding one.
add_link_options(-Wl,-z,now)

if(ZR_SANITIZE)
  set(ZR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${ZR_SANITIZER_FLAGS})
  add_link_options(${ZR_SANITIZER_FLAGS})
endif()

# Coverage feedback for the fuzz targets in every library they reach; only the
# targets themselves link libFuzzer's main (tests/fuzz).
if(ZR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT ZR_SANITIZE OR NOT ZR_BUILD_TESTS)
    message(FATAL_ERROR "ZR_FUZZ needs clang, ZR_SANITIZE=ON and ZR_BUILD_TESTS=ON")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(ZR_LLD ld.lld)
  if(ZR_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
