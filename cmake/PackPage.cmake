# After the page is linked: the manifest the loading bar reads (the sizes of the big files as the
# browser gets them) and a gzip copy of every file for servers that hand out precompressed files.
file(SIZE ${PAGE_DIR}/columnhop.wasm wasm_size)
file(SIZE ${PAGE_DIR}/columnhop.data data_size)
file(WRITE ${PAGE_DIR}/manifest.json
     "{\"sizes\": {\"columnhop.wasm\": ${wasm_size}, \"columnhop.data\": ${data_size}}}\n")
file(GLOB files ${PAGE_DIR}/*)
list(FILTER files EXCLUDE REGEX "\\.gz$")
foreach(f ${files})
  execute_process(COMMAND gzip -9 -n -k -f ${f} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${f}")
  endif()
endforeach()
