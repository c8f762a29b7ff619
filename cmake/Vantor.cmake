# Shared build helpers.

# Every target that puts a file in the program folder or the update folder is a dependency of dossier_programme:
# checked once the project is configured.
include(${CMAKE_CURRENT_LIST_DIR}/DossierProgramme.cmake)

# vantor_add_test(<name> SOURCES <files...> LIBS <targets...> [DATA <folder>] [INCLUDES <folders...>])
# Registers one QTest executable, run headless. DATA (default: the tests' own data folder) is the
# VANTOR_TEST_DATA definition; INCLUDES are searched for the test's own headers.
function(vantor_add_test name)
    cmake_parse_arguments(T "" "DATA" "SOURCES;LIBS;INCLUDES" ${ARGN})
    if(NOT T_DATA)
        set(T_DATA ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
    endif()
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    target_compile_definitions(${name} PRIVATE
        VANTOR_TEST_DATA="${T_DATA}"
        VANTOR_PROGRAM_DIR="${VANTOR_PROGRAM_DIR}"
        VANTOR_LIVRAISON_DIR="${VANTOR_LIVRAISON_DIR}")
    # The shared test support (program-folder fixture, hook guards, widget finders), then the core doubles.
    target_include_directories(${name} PRIVATE ${T_INCLUDES} ${CMAKE_SOURCE_DIR}/tests/support
        ${CMAKE_SOURCE_DIR}/core/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 600)
endfunction()

# vantor_add_tests_in(<dir> LIBS <targets...> [INCLUDES <folders...>])
# One test per tst_*.cpp of the folder, so new test files need no CMake edit.
function(vantor_add_tests_in dir)
    cmake_parse_arguments(T "" "" "LIBS;INCLUDES" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    foreach(src ${tests})
        get_filename_component(name ${src} NAME_WE)
        vantor_add_test(${name} SOURCES ${src} LIBS ${T_LIBS} DATA ${dir}/data INCLUDES ${T_INCLUDES})
    endforeach()
endfunction()

# The program's own files as the build puts them in the program folder: one list, which the update package
# carries whole. Data of an installation (databases, settings, users file) is never on it.
add_custom_target(fichiers_programme)

# Everything the program folder holds at its first start, and the update folder beside it: the program's files,
# the empty main database, the demonstration catalogue with its update files, the updater. The run command
# builds this alone; the full build (tests, benchmarks) makes the very same folders.
add_custom_target(dossier_programme)
add_dependencies(dossier_programme fichiers_programme)

# vantor_program_file(<path inside the program folder> [TARGETS <targets that put it there>...])
# Puts a file the build installs in the program folder on that list; the path may be a generator expression.
function(vantor_program_file chemin)
    cmake_parse_arguments(F "" "" "TARGETS" ${ARGN})
    set_property(TARGET fichiers_programme APPEND PROPERTY CHEMINS ${chemin})
    set_property(TARGET fichiers_programme APPEND PROPERTY FICHIERS ${VANTOR_PROGRAM_DIR}/${chemin})
    if(F_TARGETS)
        add_dependencies(fichiers_programme ${F_TARGETS})
    endif()
endfunction()

# vantor_program_executable(<target>)
# An executable built into the program folder, on the list of the program's files.
function(vantor_program_executable target)
    vantor_program_file($<TARGET_FILE_NAME:${target}> TARGETS ${target})
endfunction()

# vantor_ship(<source file> <path inside the program folder>)
# Copies a shipped file into the program folder at build time, as one of the program's files.
function(vantor_ship src dest)
    get_filename_component(abs ${src} ABSOLUTE)
    string(MAKE_C_IDENTIFIER "ship_${dest}" tgt)
    add_custom_command(OUTPUT ${VANTOR_PROGRAM_DIR}/${dest}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${abs} ${VANTOR_PROGRAM_DIR}/${dest}
        DEPENDS ${abs} VERBATIM)
    add_custom_target(${tgt} ALL DEPENDS ${VANTOR_PROGRAM_DIR}/${dest})
    vantor_program_file(${dest} TARGETS ${tgt})
endfunction()

# vantor_feature_folder(<name> [DEPENDS <folders...>] [UI_DEPENDS <folders...>])
# A feature folder builds <name> (logic: Qt Core and Sql, from *.cpp) and, when it has windows, <name>_ui
# (from ui/). A folder built on other feature folders names them, never links them by hand: DEPENDS for its
# logic (<name> links their logic libraries, <name>_ui their window libraries), UI_DEPENDS for its windows
# only (<name>_ui links their logic and window libraries). tests/tst_*.cpp link <name> alone, so a logic
# test that reaches for a widget does not build; ui/tests/tst_*.cpp link <name>_ui.
function(vantor_feature_folder name)
    cmake_parse_arguments(F "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    # Folders are declared in any order: a library of a later folder is resolved when the build is generated.
    set(logiques)
    set(fenetres_dep)
    foreach(dep ${F_DEPENDS})
        list(APPEND logiques $<TARGET_NAME_IF_EXISTS:${dep}>)
        list(APPEND fenetres_dep $<TARGET_NAME_IF_EXISTS:${dep}_ui>)
    endforeach()
    foreach(dep ${F_UI_DEPENDS})
        list(APPEND fenetres_dep $<TARGET_NAME_IF_EXISTS:${dep}> $<TARGET_NAME_IF_EXISTS:${dep}_ui>)
    endforeach()

    file(GLOB logic CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    if(logic)
        add_library(${name} STATIC ${logic})
        target_include_directories(${name} PUBLIC ${dir})
        target_link_libraries(${name} PUBLIC core ${logiques})
    endif()
    file(GLOB fenetres CONFIGURE_DEPENDS ${dir}/ui/*.cpp ${dir}/ui/*.h ${dir}/ui/*.ui ${dir}/ui/*.qrc)
    if(fenetres)
        add_library(${name}_ui STATIC ${fenetres})
        target_include_directories(${name}_ui PUBLIC ${dir}/ui)
        target_link_libraries(${name}_ui PUBLIC core_ui ${fenetres_dep})
        if(TARGET ${name})
            target_link_libraries(${name}_ui PUBLIC ${name})
        else()
            target_link_libraries(${name}_ui PUBLIC ${logiques})
        endif()
    endif()
    if(BUILD_TESTING)
        if(TARGET ${name} AND EXISTS ${dir}/tests)
            vantor_add_tests_in(${dir}/tests LIBS ${name})
        endif()
        if(TARGET ${name}_ui AND EXISTS ${dir}/ui/tests)
            # Window tests share the fixtures of the folder's logic tests.
            vantor_add_tests_in(${dir}/ui/tests LIBS ${name}_ui INCLUDES ${dir}/tests)
        endif()
    endif()
endfunction()
