# Unity batches: a target's sources are compiled a few at a time as one translation unit, so the headers,
# templates and inline functions they share are parsed, instantiated, instrumented and optimised once per
# batch instead of once per file. Most of a build's time goes there (see the build-time note in README.md).
#
# Each source joins the batch picked by a hash of its path, among a power-of-two number of batches sized so
# that a batch holds GROVANITH_UNITY_BATCH_SIZE files on average, give or take a factor of 1.4. A file added
# or removed (the source lists are globs) changes its own batch only, and the others keep their contents and
# their ccache entries; only when the count crosses a power of two do the batches split or merge.
#
# The files of a target must compile together: no two files may define the same file-local name (static
# function or variable, anonymous-namespace name), and no file may leave a macro or a using-directive behind.
# Give such names a distinctive spelling or share one definition in a header. A file that uses OpenGL
# includes <GL/glew.h> before any other header (a batch sees the headers of the files before it, and GLEW
# must come before gl.h). A file that truly cannot join sets SKIP_UNITY_BUILD_INCLUSION with a one-line
# reason and compiles on its own: so far only files that include Qt's <QOpenGLContext>, which cannot share a
# translation unit with GLEW in either order (gl.h before glew.h fails; the context header after GLEW warns).
set(GROVANITH_UNITY_BATCH_SIZE 8 CACHE STRING
  "Source files in one unity batch on average; 0 or 1 compiles every file on its own")

function(grovanith_unity_batches target)
  if(GROVANITH_UNITY_BATCH_SIZE LESS 2)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  list(LENGTH sources count)
  # The power of two nearest to count / size (by ratio): batches * size * sqrt(2) >= count.
  set(batches 1)
  while(batches LESS 4096)
    math(EXPR capacity "${batches} * ${GROVANITH_UNITY_BATCH_SIZE} * 1414 / 1000")
    if(capacity GREATER_EQUAL count)
      break()
    endif()
    math(EXPR batches "${batches} * 2")
  endwhile()
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source NORMALIZE OUTPUT_VARIABLE absolute)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
    string(MD5 hash "${relative}")
    string(SUBSTRING "${hash}" 0 6 prefix)
    math(EXPR batch "0x${prefix} % ${batches}")
    set_property(SOURCE ${source} PROPERTY UNITY_GROUP "batch${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes every file of a batch for a header and warns of each class built on an anonymous-namespace
  # type there (a test fixture in a file's anonymous namespace), which is sound in a source file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
