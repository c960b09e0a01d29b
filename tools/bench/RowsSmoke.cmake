# The benchmark's rows of a whole tree: tree_benchmark --size small on 1 thread and on 2, every run ok, and the
# rows the table prints: the one undo of a trunk edit on both thread counts, the program's command lines on the
# most threads (game exports to gvsdk and gv9, the 60-frame wind FBX and USD) and the bundled sample's game
# exports, each a run that ended well. No time is judged.
#   cmake -DBENCHMARK=<tree_benchmark> -P RowsSmoke.cmake
execute_process(COMMAND ${BENCHMARK} --size small --threads 2
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tree_benchmark --size small failed (${result}):\n${output}\n${errors}")
endif()
# Each row as the table prints it (a regular expression of its first cells), then its last cell where it has one.
set(rows
  "\\| small   \\|   1 \\| undo one        \\|"
  "\\| small   \\|   2 \\| undo one        \\|"
  "\\| small   \\|   1 \\| +[0-9.]+ \\| +[0-9.]+ \\|\n"
  "\\| small   \\|   2 \\| +[0-9.]+ \\| +[0-9.]+ \\|\n")
foreach(name "program OBJ" "program FBX" "program gvsdk" "program gv9" "program FBX 60f" "program USD 60f")
  list(APPEND rows "\\| small   \\| +[0-9]+ \\| ${name} +\\|[^\n]*\\| yes +\\|")
endforeach()
foreach(name "program gvsdk" "program gv9")
  list(APPEND rows "\\| sample  \\| +[0-9]+ \\| ${name} +\\|[^\n]*\\| yes +\\|")
endforeach()
foreach(row IN LISTS rows)
  if(NOT output MATCHES "${row}")
    message(FATAL_ERROR "tree_benchmark printed no row matching '${row}':\n${output}")
  endif()
endforeach()
# The JSON lines: both runs ok with their undo, the sample's line ok.
string(REGEX MATCHALL "{\"size\":\"small\",[^\n]*" lines "${output}")
list(LENGTH lines count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "${count} runs of the small tree instead of 2:\n${output}")
endif()
foreach(line IN LISTS lines)
  if(NOT line MATCHES "\"ok\":true," OR NOT line MATCHES "\"undo_one\":{\"wall\":")
    message(FATAL_ERROR "a run of the small tree failed or has no single undo:\n${line}")
  endif()
endforeach()
if(NOT output MATCHES "{\"sample\":\"sample_tree\",\"ok\":true,")
  message(FATAL_ERROR "the bundled sample's game exports failed:\n${output}")
endif()
message(STATUS "benchmark rows: all printed, every run ok")
