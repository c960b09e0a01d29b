# The benchmark's smoke run of the bundled samples: tree_benchmark --samples on 1 thread and on 2, every run
# ok, each sample's output vertex and triangle counts the fixed ones, and the OBJ bytes (their hash) the same on
# both thread counts. No time is judged.
#   cmake -DBENCHMARK=<tree_benchmark> -P SamplesSmoke.cmake
execute_process(COMMAND ${BENCHMARK} --samples --threads 2 --json-only
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tree_benchmark --samples failed (${result}):\n${output}\n${errors}")
endif()
# sample name:output vertices:triangles. The vertices are the OBJ's points, one object per node (the default
# grouping by hierarchy): where a branch's base meets the trunk at one position, each object keeps its own point.
# The caps on the wood's tips are objects of their own.
set(expected sample_tree:2566:3711 sample_tree_force:2566:3711 sample_trunk:46:75)
foreach(row IN LISTS expected)
  string(REPLACE ":" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 vertices)
  list(GET fields 2 triangles)
  string(REGEX MATCHALL "{\"model\":\"${name}\",[^\n]*" lines "${output}")
  list(LENGTH lines count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "${name}: ${count} runs instead of 2 (1 and 2 threads):\n${output}")
  endif()
  set(hashes "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"ok\":true,.*\"vertices\":${vertices},\"triangles\":${triangles},")
      message(FATAL_ERROR "${name}: expected ${vertices} vertices and ${triangles} triangles:\n${line}")
    endif()
    string(REGEX MATCH "\"obj_hash\":\"[0-9a-f]+\"" hash "${line}")
    list(APPEND hashes "${hash}")
  endforeach()
  list(REMOVE_DUPLICATES hashes)
  list(LENGTH hashes distinct)
  if(NOT distinct EQUAL 1)
    message(FATAL_ERROR "${name}: the OBJ bytes differ between 1 and 2 threads: ${hashes}")
  endif()
endforeach()
message(STATUS "samples: counts and OBJ bytes as expected")
