# The page in page/ of the build folder: columnhop.js and columnhop.wasm, the fonts packed into
# columnhop.data, the app icons painted by the game's own art, and the page's own files from
# web/ (index.html with shell.js inside, the service worker sw.js, manifest.webmanifest), packed
# by cmake/PackPage.cmake under content-hashed names with gzip and brotli copies beside them.
# The link and the painter write into page-parts/ first.
set(page_dir ${CMAKE_BINARY_DIR}/page)
set(parts_dir ${CMAKE_BINARY_DIR}/page-parts)
set(dejavu /usr/share/fonts/truetype/dejavu)
find_program(CH_BROTLI brotli REQUIRED)

add_executable(columnhop ${CMAKE_CURRENT_SOURCE_DIR}/app/web/main.cpp)
target_link_libraries(columnhop PRIVATE ch_app)
set_target_properties(columnhop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${parts_dir} SUFFIX ".js")
target_link_options(columnhop PRIVATE
  -sENVIRONMENT=web
  -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_ch_web_text,_ch_web_key,_ch_web_hold,_ch_store_synced,_ch_web_scenario
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  "SHELL:--preload-file ${dejavu}/DejaVuSans.ttf@${dejavu}/DejaVuSans.ttf"
  "SHELL:--preload-file ${dejavu}/DejaVuSans-Bold.ttf@${dejavu}/DejaVuSans-Bold.ttf")
set_property(TARGET columnhop APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js)

# The icons' painter, run under node at build time: the game's procedural textures drawn into
# the sizes the web app manifest lists.
add_executable(columnhop_icons ${CMAKE_SOURCE_DIR}/web/icons/main.cpp
                               ${CMAKE_SOURCE_DIR}/web/icons/AppIcon.cpp)
target_include_directories(columnhop_icons PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(columnhop_icons SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/web-system-include/stb)
target_link_libraries(columnhop_icons PRIVATE ch_content)
target_link_options(columnhop_icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set_target_properties(columnhop_icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                                                 SUFFIX ".js")
set(icons ${parts_dir}/icon-192.png ${parts_dir}/icon-512.png ${parts_dir}/icon-maskable-512.png)
add_custom_command(OUTPUT ${icons}
  COMMAND ${CH_NODE_COMMAND} $<TARGET_FILE:columnhop_icons> ${parts_dir}
  DEPENDS columnhop_icons
  COMMENT "Painting the app icons" VERBATIM)

set(page_sources index.html shell.js sw.js manifest.webmanifest)
list(TRANSFORM page_sources PREPEND ${CMAKE_SOURCE_DIR}/web/)
add_custom_command(OUTPUT ${page_dir}/index.html
  COMMAND ${CMAKE_COMMAND} -DPARTS_DIR=${parts_dir} -DPAGE_DIR=${page_dir}
          -DWEB_DIR=${CMAKE_SOURCE_DIR}/web -DBROTLI=${CH_BROTLI}
          -P ${CMAKE_SOURCE_DIR}/cmake/PackPage.cmake
  DEPENDS columnhop ${icons} ${page_sources} ${CMAKE_SOURCE_DIR}/cmake/PackPage.cmake
  COMMENT "Packing the page" VERBATIM)
add_custom_target(page ALL DEPENDS ${page_dir}/index.html)

# The same program as the desktop's, for node: headless and scenario runs in WebAssembly, so the
# web build's game can be compared with the native one frame for frame.
add_executable(columnhop_node ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(columnhop_node PRIVATE ch_app)
target_link_options(columnhop_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set_target_properties(columnhop_node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                                                SUFFIX ".js")
