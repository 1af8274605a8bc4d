# The page in page/ of the build folder: columnhop.js and columnhop.wasm, the fonts packed into
# columnhop.data (trimmed, below), the app icons painted by the game's own art, and the page's own files from
# web/ (index.html with shell.js inside, the service worker sw.js, manifest.webmanifest), packed
# by cmake/PackPage.cmake under content-hashed names with gzip and brotli copies beside them.
# The link and the painter write into page-parts/ first.
set(page_dir ${CMAKE_BINARY_DIR}/page)
set(parts_dir ${CMAKE_BINARY_DIR}/page-parts)
set(dejavu /usr/share/fonts/truetype/dejavu)
find_program(CH_BROTLI brotli REQUIRED)
find_program(CH_PYFTSUBSET pyftsubset REQUIRED)

# The page's fonts: DejaVu Sans as the desktop reads it, less what the first visit need not
# download. The engine draws outlines unhinted and lays out without kerning, so the hinting and
# the layout tables go with no change to a glyph; of the characters go the scripts and symbol
# sets a user name hardly holds (N'Ko, Lao, Canadian syllabics, Ogham, Glagolitic, Coptic,
# Tifinagh, Vai, the mathematical alphanumerics, dominoes and playing cards), which the page
# shows as the font's stand-in. About a third of the fonts' download.
# The game starts on a much smaller cut of the same fonts, the characters of its own texts in
# both languages (a twentieth of the bytes); the page hands it the fonts above once its first
# frame is shown (web/shell.js). The outlines of a glyph are the same in both, so the glyphs
# made before stay as they are.
set(font_dir ${CMAKE_BINARY_DIR}/page-fonts)
set(full_characters "U+0000-06FF,U+0750-077F,U+10A0-10FF,U+1D00-1DBF,U+1E00-1FFF,U+2000-2BFF,\
U+2C60-2C7F,U+2DE0-2DFF,U+A640-A69F,U+A700-A7FF,U+FB00-FEFF,U+FFF0-FFFF,U+1F300-1F6FF")
set(first_characters "U+0020-007E,U+00A0-017F,U+0391-03C9,U+2000-209F,U+20AC,U+2122,U+221A,\
U+FFFD")
set(page_fonts "")
foreach(cut full first)
  set(folder ${parts_dir})
  if(cut STREQUAL first)
    set(folder ${font_dir})
  endif()
  foreach(face DejaVuSans DejaVuSans-Bold)
    add_custom_command(OUTPUT ${folder}/${face}.ttf
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CH_PYFTSUBSET} ${dejavu}/${face}.ttf --unicodes=${${cut}_characters} --no-hinting
              --layout-features= --drop-tables+=GSUB,GPOS,GDEF,kern,FFTM,MATH --name-IDs=*
              --notdef-outline --output-file=${folder}/${face}.ttf
      DEPENDS ${dejavu}/${face}.ttf
      COMMENT "Trimming ${face} for the page (${cut})" VERBATIM)
    list(APPEND page_fonts ${folder}/${face}.ttf)
  endforeach()
endforeach()
add_custom_target(page_fonts DEPENDS ${page_fonts})

# The page's glyph cache: the distance-field glyphs its first frames draw, made at build time
# from the page's fonts by the game's own painter, under node, so that the page shows its first
# text without rasterising it (the desktop keeps its glyphs.cache from one start to the next).
add_executable(columnhop_glyphs ${CMAKE_SOURCE_DIR}/web/glyphs/main.cpp)
target_include_directories(columnhop_glyphs PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(columnhop_glyphs PRIVATE ch_app)
target_link_options(columnhop_glyphs PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set_target_properties(columnhop_glyphs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                                                  SUFFIX ".js")
set(page_glyphs ${CMAKE_BINARY_DIR}/page-glyphs/glyphs.cache)
# Where the page finds it (app/web/WebServices.cpp): packed with the fonts.
set(CH_PAGE_GLYPH_FOLDER /page-glyphs)
target_compile_definitions(ch_app PRIVATE CH_PAGE_GLYPH_FOLDER="${CH_PAGE_GLYPH_FOLDER}")
add_custom_command(OUTPUT ${page_glyphs}
  COMMAND ${CH_NODE_COMMAND} $<TARGET_FILE:columnhop_glyphs> ${font_dir} ${page_glyphs}
          ${CMAKE_BINARY_DIR}/page-glyphs/work
  DEPENDS columnhop_glyphs ${page_fonts}
  COMMENT "Making the glyphs of the page's first frames" VERBATIM)
add_custom_target(page_glyphs DEPENDS ${page_glyphs})

add_executable(columnhop ${CMAKE_CURRENT_SOURCE_DIR}/app/web/main.cpp)
target_link_libraries(columnhop PRIVATE ch_app)
set_target_properties(columnhop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${parts_dir} SUFFIX ".js")
target_link_options(columnhop PRIVATE
  -sENVIRONMENT=web
  -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_ch_web_text,_ch_web_key,_ch_web_hold,_ch_store_synced,_ch_web_scenario,_ch_web_fonts
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${dejavu}/DejaVuSans.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${dejavu}/DejaVuSans-Bold.ttf"
  "SHELL:--preload-file ${page_glyphs}@${CH_PAGE_GLYPH_FOLDER}/glyphs.cache")
set_property(TARGET columnhop APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js
                                                          ${page_fonts} ${page_glyphs})
add_dependencies(columnhop page_fonts page_glyphs)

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
  DEPENDS columnhop ${icons} ${page_fonts} ${page_sources} ${CMAKE_SOURCE_DIR}/cmake/PackPage.cmake
  COMMENT "Packing the page" VERBATIM)
add_custom_target(page ALL DEPENDS ${page_dir}/index.html)

# The same program as the desktop's, for node: headless and scenario runs in WebAssembly, so the
# web build's game can be compared with the native one frame for frame.
add_executable(columnhop_node ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(columnhop_node PRIVATE ch_app)
target_link_options(columnhop_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set_target_properties(columnhop_node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                                                SUFFIX ".js")
