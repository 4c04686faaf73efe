# Checks a library's exported names: every name of REQUIRED must be there,
# and every name there must be listed in the ALLOWED file.
# Arguments: LIBRARY, NM, ALLOWED (a file, one name a line, "#" comments), REQUIRED (a list).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${LIBRARY}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
  # "address type name"; the name may carry a "@version" suffix. A local
  # symbol (a lower-case type other than "u", unique global) is listed when a
  # library linked with this one refers to it, but no one can bind to it.
  if(line MATCHES "^[0-9a-fA-F]* *[A-Zu] ([^ @]+)")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()

file(STRINGS ${ALLOWED} allowed REGEX "^[A-Za-z_]")
set(problems)
foreach(name IN LISTS REQUIRED)
  if(NOT name IN_LIST exported)
    list(APPEND problems "missing export ${name}")
  endif()
endforeach()
foreach(name IN LISTS exported)
  if(NOT name IN_LIST allowed)
    list(APPEND problems "unlisted export ${name}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${LIBRARY}:\n  ${text}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exports, all listed")
