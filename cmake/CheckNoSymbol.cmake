# Fails when a built library holds a symbol whose demangled name contains SYMBOL: a link-graph rule that a
# library must not pull in a layer it has no business with.
# cmake -DNM=<nm> -DLIBRARY=<file> -DSYMBOL=<text> -P CheckNoSymbol.cmake
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*${SYMBOL}[^\n]*" found "${symbols}")
list(LENGTH found count)
if(count GREATER 0)
  list(GET found 0 first)
  message(FATAL_ERROR "${LIBRARY} holds ${count} symbols of ${SYMBOL}, the first: ${first}")
endif()
