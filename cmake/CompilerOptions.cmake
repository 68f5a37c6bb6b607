# Warnings and sanitizers for our own targets only; third-party headers come in as SYSTEM.
add_library(zr_compile_options INTERFACE)
target_compile_options(zr_compile_options INTERFACE -Wall -Wextra)

if(ZR_SANITIZE)
  set(ZR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${ZR_SANITIZER_FLAGS})
  add_link_options(${ZR_SANITIZER_FLAGS})
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(ZR_LLD ld.lld)
  if(ZR_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
