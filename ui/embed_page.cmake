# Build-time script: lists every file under PAGE_DIR into a GResource description and compiles it to C.
# Inputs: PAGE_DIR, WORK_DIR, OUTPUT, COMPILER.
if(NOT IS_DIRECTORY "${PAGE_DIR}")
  message(FATAL_ERROR "page directory ${PAGE_DIR} does not exist")
endif()

file(GLOB_RECURSE page_files LIST_DIRECTORIES false RELATIVE "${PAGE_DIR}" "${PAGE_DIR}/*")
list(SORT page_files)
if(NOT page_files)
  message(FATAL_ERROR "page directory ${PAGE_DIR} holds no files")
endif()
list(FIND page_files "index.html" index_position)
if(index_position EQUAL -1)
  message(FATAL_ERROR "page directory ${PAGE_DIR} has no index.html")
endif()

set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/pavrin/page\">\n")
foreach(name IN LISTS page_files)
  string(REPLACE "&" "&amp;" escaped "${name}")
  string(REPLACE "<" "&lt;" escaped "${escaped}")
  string(REPLACE ">" "&gt;" escaped "${escaped}")
  string(APPEND xml "    <file>${escaped}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")

set(xml_file "${WORK_DIR}/page.gresource.xml")
file(WRITE "${xml_file}.new" "${xml}")
file(COPY_FILE "${xml_file}.new" "${xml_file}" ONLY_IF_DIFFERENT)

execute_process(
  COMMAND "${COMPILER}" --sourcedir=${PAGE_DIR} --generate-source --c-name=pavrin_page
          --target=${OUTPUT}.new "${xml_file}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "glib-compile-resources failed for ${PAGE_DIR}")
endif()
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
