# Each source folder is a library target, and its headers are reachable only
# by linking that target: the target's include root holds nothing but a link
# to its own folder. A header of a folder a target does not link is not on its
# include path, so an include against the arrows fails to build.

# The include root that exposes `folder` (e.g. "pages", "platform/qt") alone.
function(halvard_folder_include_root folder out_var)
  string(REPLACE "/" "_" root_name "${folder}")
  set(root ${CMAKE_BINARY_DIR}/include_roots/${root_name})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# halvard_folder_library(<target> <folder> [SOURCES <files>...] [LINKS <targets>...])
# A static library of the folder's sources (every .cpp in it unless SOURCES
# names them) that exposes the folder's headers and links LINKS publicly.
function(halvard_folder_library target folder)
  cmake_parse_arguments(arg "" "" "SOURCES;LINKS" ${ARGN})
  if(NOT arg_SOURCES)
    file(GLOB arg_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  halvard_folder_include_root(${folder} root)
  add_library(${target} STATIC ${arg_SOURCES})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
endfunction()
