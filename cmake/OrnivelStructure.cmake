# What the structure tests (tests/layering) read of a build besides the
# compiler's dependency log and the generated link statements: every target
# CMake holds once the whole configuration has run, with its type, its
# folder and the items of its LINK_LIBRARIES, INTERFACE_LINK_LIBRARIES,
# LINK_OPTIONS and INTERFACE_LINK_OPTIONS properties, whoever set them.
# Written to structure-targets.txt in the build folder, one target a line:
# name TAB type TAB folder TAB items separated by TABs. The folder is the
# module's folder from the checkout (from ornivel_module), or that of the
# target's first source. The module folders this configuration leaves out
# (ornivel_module_left_out) follow, one a line: "#left-out" TAB folder.

function(ornivel_structure_collect_targets directory out)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    ornivel_structure_collect_targets("${child}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(ornivel_structure_folder target out)
  get_target_property(folder ${target} ORNIVEL_MODULE_DIR)
  if(NOT folder)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(folder "")
    if(sources)
      list(GET sources 0 first)
      cmake_path(ABSOLUTE_PATH first BASE_DIRECTORY "${source_dir}")
      cmake_path(GET first PARENT_PATH folder)
    endif()
  endif()
  if(folder)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${folder}")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Runs at the end of the top-level configuration: writes the record and
# makes the structure test target (when there is one) build after every
# other target and every module's header check, so that the dependency log
# it reads is complete.
function(ornivel_structure_write)
  get_property(test_target GLOBAL PROPERTY ORNIVEL_STRUCTURE_TEST)
  ornivel_structure_collect_targets("${PROJECT_SOURCE_DIR}" targets)
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    ornivel_structure_folder(${target} folder)
    set(items "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES LINK_OPTIONS INTERFACE_LINK_OPTIONS)
      get_target_property(value ${target} ${property})
      if(value)
        list(APPEND items ${value})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES items)
    string(JOIN "\t" items_text ${items})
    string(APPEND lines "${target}\t${type}\t${folder}\t${items_text}\n")
    if(test_target AND NOT target STREQUAL test_target AND TARGET ${test_target})
      add_dependencies(${test_target} ${target})
    endif()
  endforeach()
  get_property(left_out GLOBAL PROPERTY ORNIVEL_MODULES_LEFT_OUT)
  foreach(folder IN LISTS left_out)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${folder}")
    string(APPEND lines "#left-out\t${folder}\n")
  endforeach()
  if(test_target AND TARGET ${test_target})
    # Made by CMake when it generates the build, for the modules' header sets.
    add_dependencies(${test_target} all_verify_interface_header_sets)
  endif()
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/structure-targets.txt" CONTENT "${lines}")
endfunction()

# ornivel_structure_record([<test target>])
# Called once from the top-level CMakeLists.txt.
function(ornivel_structure_record)
  set_property(GLOBAL PROPERTY ORNIVEL_STRUCTURE_TEST "${ARGV0}")
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL ornivel_structure_write)
endfunction()
