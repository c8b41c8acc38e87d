# gd_interface_headers(target header...): a library's public include folder with its own
# interface headers in it and nothing else, links to them in a folder of the build tree. A
# library then sees the headers of the libraries it links and none of their folders' other
# headers, so an include that reaches up, sideways or into another library's insides does not
# compile. A library's own sources find their folder's headers beside them.
function(gd_interface_headers target)
    set(dir ${PROJECT_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    foreach(header ${ARGN})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${dir}/${header} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${dir})
endfunction()
