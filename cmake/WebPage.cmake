# The page: columnhop.js and columnhop.wasm, the fonts packed into columnhop.data, and the page's
# own files from web/, all in page/ of the build folder, each beside a gzip copy that a server
# hands to browsers that take it (columnhop-scores --web-root does).
set(page_dir ${CMAKE_BINARY_DIR}/page)
set(dejavu /usr/share/fonts/truetype/dejavu)

add_executable(columnhop ${CMAKE_CURRENT_SOURCE_DIR}/app/web/main.cpp)
target_link_libraries(columnhop PRIVATE ch_app)
set_target_properties(columnhop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page_dir} SUFFIX ".js")
target_link_options(columnhop PRIVATE
  -sENVIRONMENT=web
  -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_ch_web_text,_ch_web_key,_ch_store_synced,_ch_web_scenario
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  "SHELL:--preload-file ${dejavu}/DejaVuSans.ttf@${dejavu}/DejaVuSans.ttf"
  "SHELL:--preload-file ${dejavu}/DejaVuSans-Bold.ttf@${dejavu}/DejaVuSans-Bold.ttf")
set_property(TARGET columnhop APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js)

file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/shell.js)
add_custom_command(TARGET columnhop POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${page_files} ${page_dir}
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${page_dir} -P ${CMAKE_SOURCE_DIR}/cmake/PackPage.cmake
  VERBATIM)

# The same program as the desktop's, for node: headless and scenario runs in WebAssembly, so the
# web build's game can be compared with the native one frame for frame.
add_executable(columnhop_node ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(columnhop_node PRIVATE ch_app)
target_link_options(columnhop_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set_target_properties(columnhop_node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                                                SUFFIX ".js")
