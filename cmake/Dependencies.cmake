# Every dependency as Debian 12 ships it. A missing one stops configuration
# with the name of the Debian package that provides it.
find_package(PkgConfig QUIET)
if(NOT PkgConfig_FOUND)
  message(FATAL_ERROR "pkg-config not found: install the Debian package 'pkg-config' (scripts/install-deps.sh)")
endif()

macro(zr_require_config package debian)
  find_package(${package} CONFIG QUIET)
  if(NOT ${package}_FOUND)
    message(FATAL_ERROR "${package} not found: install the Debian package '${debian}' (scripts/install-deps.sh)")
  endif()
endmacro()

macro(zr_require_module package debian)
  find_package(${package} QUIET ${ARGN})
  if(NOT ${package}_FOUND)
    message(FATAL_ERROR "${package} not found: install the Debian package '${debian}' (scripts/install-deps.sh)")
  endif()
endmacro()

macro(zr_require_pkg prefix module debian)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "${module} not found: install the Debian package '${debian}' (scripts/install-deps.sh)")
  endif()
endmacro()

zr_require_config(SDL2 libsdl2-dev)
zr_require_config(box2d libbox2d-dev)
zr_require_config(pugixml libpugixml-dev)
zr_require_config(nlohmann_json nlohmann-json3-dev)
zr_require_module(OpenAL libopenal-dev)
zr_require_module(Freetype libfreetype-dev)
zr_require_module(Fontconfig libfontconfig-dev)
zr_require_module(PNG libpng-dev)
zr_require_module(JPEG libjpeg62-turbo-dev)
zr_require_module(Boost libboost-dev)
zr_require_module(Threads libc6-dev)
zr_require_pkg(EPOXY epoxy libepoxy-dev)
zr_require_pkg(OGG ogg libogg-dev)
zr_require_pkg(VORBIS vorbis libvorbis-dev)
zr_require_pkg(VORBISFILE vorbisfile libvorbis-dev)
zr_require_pkg(THEORADEC theoradec libtheora-dev)
zr_require_pkg(WEBP libwebp libwebp-dev)
zr_require_pkg(TINYXML tinyxml libtinyxml-dev)

# OpenAL's find module gives variables, not a target.
if(NOT TARGET zr::openal)
  add_library(zr::openal INTERFACE IMPORTED)
  set_target_properties(zr::openal PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${OPENAL_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${OPENAL_LIBRARY}")
endif()
