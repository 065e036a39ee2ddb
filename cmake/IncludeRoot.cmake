# Gives <folder> (a path below the source folder, e.g. bot/core) an include folder of its own,
# <build>/include_roots/<folder> whose only entry <folder> leads to the sources, and adds it to
# <target>'s public include folders. Where no symbolic link can be made (Windows without the right
# to make one), the source folder itself is used: everything builds, only the check is missing.
function(quorvane_include_root target folder)
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${id})
  set(link ${root}/${folder})
  if(NOT EXISTS ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} SYMBOLIC RESULT failed)
    if(failed)
      set(root ${CMAKE_SOURCE_DIR})
    endif()
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
