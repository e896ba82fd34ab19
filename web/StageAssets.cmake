# cmake -DFROM=DIR -DTO=DIR -DLINKS=FILE -DCONVERT=PATH -P StageAssets.cmake: the game's assets as
# the page downloads them. A file identical to one already staged becomes a link to it (made by
# LINKS, a script run before the app starts), and large opaque pictures are stored as JPEG under
# their own names (the image loader reads the format from the bytes, not the name): the felt
# backgrounds are noise that PNG cannot shrink, and they are most of the download otherwise.
set(kJpegAbove 200000)
file(REMOVE_RECURSE ${TO})
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
list(SORT files)
set(links "")
set(seen "")
foreach(rel ${files})
  file(SHA256 ${FROM}/${rel} hash)
  list(FIND seen ${hash} at)
  if(NOT at EQUAL -1)
    math(EXPR at "${at} + 1")
    list(GET seen ${at} first)
    get_filename_component(dir /assets/${rel} DIRECTORY)
    string(APPEND links "  ['/assets/${first}', '/assets/${rel}', '${dir}'],\n")
    continue()
  endif()
  list(APPEND seen ${hash} ${rel})
  get_filename_component(dir ${TO}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(SIZE ${FROM}/${rel} size)
  set(jpeg FALSE)
  if(rel MATCHES "\\.png$" AND size GREATER kJpegAbove)
    execute_process(COMMAND ${CONVERT} ${FROM}/${rel} -format %A info:
      OUTPUT_VARIABLE alpha OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(NOT failed AND alpha MATCHES "^(False|Undefined)$")
      set(jpeg TRUE)
    endif()
  endif()
  if(jpeg)
    execute_process(COMMAND ${CONVERT} ${FROM}/${rel} -quality 90 jpg:${TO}/${rel} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot convert ${rel}")
    endif()
  else()
    file(COPY_FILE ${FROM}/${rel} ${TO}/${rel})
  endif()
endforeach()
file(WRITE ${LINKS} "// Made by StageAssets.cmake: the assets that are copies of others, as links to them.
Module.preRun = (Module.preRun || []).concat([function () {
  [
${links}  ].forEach(function (link) {
    Module.FS.mkdirTree(link[2]);
    Module.FS.symlink(link[0], link[1]);
  });
}]);
")
