# Packs the page into PAGE_DIR from what the link and the icon painter left in PARTS_DIR and the
# page's own files in WEB_DIR (cmake -P, after every link of the page):
# - the game's files (the whole fonts among them, which the game takes after its first frame)
#   and the icons under content-hashed names: a dot-separated piece of 16
#   lowercase hex digits (the start of the file's SHA-256) before the extension, as in
#   columnhop.3f9a0c1d2e4b5a67.wasm, which a server may let browsers keep for good;
# - index.html (with shell.js inside and the list of the hashed files with their sizes), sw.js
#   (the service worker with the build's version and its files) and manifest.webmanifest under
#   their own names, which a server must have browsers check again;
# - a gzip (.gz) and a brotli (.br) copy beside every file, for servers that hand those out.
#   cmake -DPARTS_DIR=... -DPAGE_DIR=... -DWEB_DIR=... -DBROTLI=/usr/bin/brotli -P PackPage.cmake
file(REMOVE_RECURSE ${PAGE_DIR})
file(MAKE_DIRECTORY ${PAGE_DIR})

# Copies PARTS_DIR/<part> to PAGE_DIR under its hashed name, which goes into `out`; its size
# into `out`_SIZE.
function(hashed_copy part out)
  file(SHA256 ${PARTS_DIR}/${part} hash)
  string(SUBSTRING ${hash} 0 16 hash)
  string(REGEX REPLACE "^(.*)\\.([^.]+)$" "\\1.${hash}.\\2" name ${part})
  file(COPY_FILE ${PARTS_DIR}/${part} ${PAGE_DIR}/${name})
  file(SIZE ${PARTS_DIR}/${part} size)
  set(${out} ${name} PARENT_SCOPE)
  set(${out}_SIZE ${size} PARENT_SCOPE)
endfunction()

hashed_copy(columnhop.js script)
hashed_copy(columnhop.wasm wasm)
hashed_copy(columnhop.data data)
hashed_copy(DejaVuSans.ttf font_regular)
hashed_copy(DejaVuSans-Bold.ttf font_bold)
hashed_copy(icon-192.png icon_192)
hashed_copy(icon-512.png icon_512)
hashed_copy(icon-maskable-512.png icon_maskable_512)

file(READ ${WEB_DIR}/index.html index)
file(READ ${WEB_DIR}/shell.js shell)
file(READ ${WEB_DIR}/sw.js worker)
file(READ ${WEB_DIR}/manifest.webmanifest manifest)
string(REPLACE "@ICON_192@" "${icon_192}" manifest "${manifest}")
string(REPLACE "@ICON_512@" "${icon_512}" manifest "${manifest}")
string(REPLACE "@ICON_MASKABLE_512@" "${icon_maskable_512}" manifest "${manifest}")
file(WRITE ${PAGE_DIR}/manifest.webmanifest "${manifest}")

# The build's version: everything the page and its worker are made of.
set(files ${script} ${wasm} ${data} ${font_regular} ${font_bold})
string(SHA256 version "${files};${index};${shell};${worker};${manifest}")
string(SUBSTRING ${version} 0 16 version)

# The service worker keeps what the game needs to start and play; the manifest and the icons
# are the browser's, for installing, and need no offline copy.
string(REPLACE ";" "\", \"" listed "\"${files}\"")
string(REPLACE "/* @FILES@ */" "${listed}" worker "${worker}")
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
file(WRITE ${PAGE_DIR}/sw.js "${worker}")

set(page_files "{\"version\": \"${version}\", \"cache\": \"columnhop-${version}\", \
\"script\": {\"name\": \"${script}\", \"size\": ${script_SIZE}}, \
\"wasm\": {\"name\": \"${wasm}\", \"size\": ${wasm_SIZE}}, \
\"data\": {\"name\": \"${data}\", \"size\": ${data_SIZE}}, \
\"icon\": \"${icon_192}\", \"fonts\": {\"DejaVuSans.ttf\": \"${font_regular}\", \"DejaVuSans-Bold.ttf\": \"${font_bold}\"}}")
string(REPLACE "@PAGE_FILES@" "${page_files}" index "${index}")
string(REPLACE "@ICON_192@" "${icon_192}" index "${index}")
# The shell goes in as it is (no token inside it is replaced).
string(REPLACE "@SHELL@" "${shell}" index "${index}")
function(compress f)
  execute_process(COMMAND gzip -9 -n -k -f ${f} RESULT_VARIABLE gzip_rc)
  execute_process(COMMAND ${BROTLI} -q 11 -k -f ${f} RESULT_VARIABLE brotli_rc)
  if(NOT gzip_rc EQUAL 0 OR NOT brotli_rc EQUAL 0)
    message(FATAL_ERROR "could not compress ${f} (gzip ${gzip_rc}, brotli ${brotli_rc})")
  endif()
endfunction()

file(GLOB packed ${PAGE_DIR}/*)
foreach(f ${packed})
  compress(${f})
endforeach()
# index.html is the build's mark that the page is packed, so it is written only once every other
# file and its compressed copies are whole: a build stopped while compressing leaves no
# index.html, and the next build packs the page again instead of keeping a cut-off copy.
file(WRITE ${PAGE_DIR}/index.html "${index}")
compress(${PAGE_DIR}/index.html)
