# ornivel_embed(<target> BASE <folder> FILES <files>...)
# Compiles each file into <target> as bytes and registers it in the program's
# table of embedded files under its path relative to BASE (so the file
# resources/atlas-icons.png with BASE at the checkout is "resources/atlas-icons.png",
# reachable as "incbin::resources/atlas-icons.png"). The generated source is
# added to <target> itself, so the registration is never dropped by the linker.
function(ornivel_embed target)
  cmake_parse_arguments(E "" "BASE" "FILES" ${ARGN})
  foreach(file IN LISTS E_FILES)
    get_filename_component(abs "${file}" ABSOLUTE)
    file(RELATIVE_PATH name "${E_BASE}" "${abs}")
    string(MAKE_C_IDENTIFIER "${name}" ident)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}_${ident}.cpp")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DINPUT=${abs} -DOUTPUT=${out} -DNAME=${name} -DIDENT=${ident}
              -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
      DEPENDS "${abs}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
      COMMENT "Embedding ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE "${out}")
  endforeach()
endfunction()
