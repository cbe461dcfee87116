# The areas beneath the frame (core, domain, the source readers and every feature's data) are object
# libraries of their own. The links between them are the layers: an area sees the headers of the
# areas it links and nothing else, so an include across a layer that is not linked does not compile.
#
# Object libraries, not static ones: the shared application library holds every area once, for the
# program and the tests alike, while the command-line tool links only the data areas it uses (no Qt
# Quick, no libmpv to load at start).

# solvanta_add_area(<target> SOURCES <files> [PUBLIC_LINKS <targets>] [PRIVATE_LINKS <targets>])
# Paths are relative to the calling CMakeLists.txt. Every header is published by its path under src
# ("core/app_error.h") in an include folder of the area's own in the build tree, which holds a link
# to each of its headers and nothing else.
function(solvanta_add_area target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS")
  add_library(${target} OBJECT ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${target} PUBLIC ${arg_PUBLIC_LINKS} PRIVATE solvanta_warnings ${arg_PRIVATE_LINKS})
  add_dependencies(${target} check_coroutine_lambdas)

  solvanta_publish_headers(${target} PUBLIC ${arg_SOURCES})
endfunction()

# solvanta_publish_headers(<target> PUBLIC|PRIVATE <files>): makes the headers among FILES (relative
# to the calling CMakeLists.txt) includable by their path under src, to `target` and, with PUBLIC,
# to what links it, through an include folder of the target's own that links to each of them.
function(solvanta_publish_headers target scope)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(source IN LISTS ARGN)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    set(link ${root}/${folder}/${source})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${link} RESULT link_result SYMBOLIC)
    if(NOT link_result STREQUAL "0")
      # Without symbolic links (some Windows set-ups) the whole source tree is the include folder:
      # the program builds, only the check of the layers is lost.
      message(WARNING "No link for ${folder}/${source} (${link_result}); ${target} sees every source folder")
      target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR}/src)
      return()
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
