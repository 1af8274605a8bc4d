# ch_deps_prefix(SCRIPT): the prefix of libraries that SCRIPT (scripts/native-deps.sh or
# scripts/web-deps.sh) builds from Debian's sources when the user's cache has none for its
# recipe yet, linked from the build folder as deps/. Sets CH_DEPS_PREFIX (the prefix in the
# cache, named after the recipe's hash) and CH_DEPS (deps/).
function(ch_deps_prefix script)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/${script}
                  OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT EXISTS "${prefix}/.complete")
    message(FATAL_ERROR "scripts/${script} could not build its libraries")
  endif()
  file(CREATE_LINK ${prefix} ${CMAKE_BINARY_DIR}/deps SYMBOLIC)
  set(CH_DEPS_PREFIX ${prefix} PARENT_SCOPE)
  set(CH_DEPS ${CMAKE_BINARY_DIR}/deps PARENT_SCOPE)
endfunction()
