# Every third-party library the program uses, found once and wrapped in imported targets.
# A missing package stops the configure step with the Debian package that provides it.

macro(grovanith_require var pkg)
  if(NOT ${var})
    message(FATAL_ERROR "Missing dependency: install the Debian package '${pkg}' (./dev installs every package)")
  endif()
endmacro()

find_package(Qt6 COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets Svg Test)
grovanith_require(Qt6_FOUND "qt6-base-dev qt6-svg-dev libqt6opengl6-dev")
set(CMAKE_AUTOMOC OFF)

find_package(OpenGL COMPONENTS OpenGL GLX EGL)
grovanith_require(OpenGL_OpenGL_FOUND libgl-dev)
# The batch work draws through EGL on Mesa's surfaceless platform: no display needed.
grovanith_require(OpenGL_EGL_FOUND "libegl-dev libegl-mesa0")
find_package(GLEW)
grovanith_require(GLEW_FOUND libglew-dev)

find_package(embree 3 QUIET)
grovanith_require(embree_FOUND libembree-dev)

# Debian's OpenSubdiv CMake config names static archives that the package does not ship.
find_library(OSD_CPU_LIBRARY NAMES osdCPU)
find_path(OSD_INCLUDE_DIR opensubdiv/far/topologyRefiner.h)
grovanith_require(OSD_CPU_LIBRARY libosd-dev)
grovanith_require(OSD_INCLUDE_DIR libosd-dev)
add_library(Grovanith::OpenSubdiv SHARED IMPORTED)
set_target_properties(Grovanith::OpenSubdiv PROPERTIES IMPORTED_LOCATION "${OSD_CPU_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${OSD_INCLUDE_DIR}")

find_package(OpenEXR QUIET)
grovanith_require(OpenEXR_FOUND libopenexr-dev)
find_package(pugixml QUIET)
grovanith_require(pugixml_FOUND libpugixml-dev)
find_package(ZLIB)
grovanith_require(ZLIB_FOUND zlib1g-dev)
find_package(OpenMP)
grovanith_require(OpenMP_CXX_FOUND "g++ (libgomp)")
find_package(Boost 1.70)
grovanith_require(Boost_FOUND libboost-dev)

find_package(PkgConfig)
grovanith_require(PKG_CONFIG_FOUND pkg-config)
# Lua built as C++: an error raised in a C++ callback unwinds its frames (destructors run).
pkg_check_modules(LUA QUIET IMPORTED_TARGET lua5.4-c++)
grovanith_require(LUA_FOUND liblua5.4-dev)
pkg_check_modules(MINIZIP QUIET IMPORTED_TARGET minizip)
grovanith_require(MINIZIP_FOUND libminizip-dev)
pkg_check_modules(GLU QUIET IMPORTED_TARGET glu)
grovanith_require(GLU_FOUND libglu1-mesa-dev)

# libsquish's .pc has an empty prefix and FreeImage ships no config: find both by hand.
find_library(SQUISH_LIBRARY NAMES squish)
find_path(SQUISH_INCLUDE_DIR squish.h)
grovanith_require(SQUISH_LIBRARY libsquish-dev)
grovanith_require(SQUISH_INCLUDE_DIR libsquish-dev)
add_library(Grovanith::Squish UNKNOWN IMPORTED)
set_target_properties(Grovanith::Squish PROPERTIES IMPORTED_LOCATION "${SQUISH_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${SQUISH_INCLUDE_DIR}")

find_library(FREEIMAGE_LIBRARY NAMES freeimage)
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h)
grovanith_require(FREEIMAGE_LIBRARY libfreeimage-dev)
grovanith_require(FREEIMAGE_INCLUDE_DIR libfreeimage-dev)
add_library(Grovanith::FreeImage UNKNOWN IMPORTED)
set_target_properties(Grovanith::FreeImage PROPERTIES IMPORTED_LOCATION "${FREEIMAGE_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${FREEIMAGE_INCLUDE_DIR}")

if(GROVANITH_TESTS)
  find_package(GTest)
  grovanith_require(GTest_FOUND libgtest-dev)
endif()
