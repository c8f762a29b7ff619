# Every target that puts a file in the program folder (VANTOR_PROGRAM_DIR) or the update folder
# (VANTOR_MISEAJOUR_DIR) must be a dependency of dossier_programme, which the run command builds alone: otherwise
# the folder it makes would lack that file, or hold an older one. Checked once the whole project is configured.
#
# A target puts a file there when it is an executable or a library built there, or a custom target or a custom
# command attached to a target that names a path there (a file it makes, a folder it copies into). The custom ones
# are seen as they are declared: add_custom_target and add_custom_command are wrapped, each call handed on to
# CMake's own command unchanged, its arguments one by one.
#
# scripts/verifier-dossier.sh compares the two folders file for file, on demand (two fresh builds: minutes).

# Whether one of the arguments names a path in either folder.
function(_vantor_nomme_dossiers resultat)
    set(${resultat} FALSE PARENT_SCOPE)
    foreach(argument IN LISTS ARGN)
        foreach(dossier ${VANTOR_PROGRAM_DIR} ${VANTOR_MISEAJOUR_DIR})
            string(FIND "${argument}" "${dossier}" position)
            if(position GREATER_EQUAL 0)
                set(${resultat} TRUE PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
endfunction()

function(add_custom_target nom)
    # Handed on to CMake's own command with the arguments exactly as given (a ";" inside one of them included).
    set(code "_add_custom_target(")
    math(EXPR dernier "${ARGC} - 1")
    foreach(i RANGE ${dernier})
        string(APPEND code " [=====[${ARGV${i}}]=====]")
    endforeach()
    cmake_language(EVAL CODE "${code})")
    _vantor_nomme_dossiers(ecrit ${ARGN})
    if(ecrit)
        set_property(GLOBAL APPEND PROPERTY VANTOR_CIBLES_DOSSIER ${nom})
    endif()
endfunction()

function(add_custom_command premier)
    set(code "_add_custom_command(")
    math(EXPR dernier "${ARGC} - 1")
    foreach(i RANGE ${dernier})
        string(APPEND code " [=====[${ARGV${i}}]=====]")
    endforeach()
    cmake_language(EVAL CODE "${code})")
    if(premier STREQUAL "TARGET")
        _vantor_nomme_dossiers(ecrit ${ARGN})
        if(ecrit)
            set_property(GLOBAL APPEND PROPERTY VANTOR_CIBLES_DOSSIER ${ARGV1})
        endif()
    endif()
endfunction()

# The targets of the folder and of every folder below it.
function(_vantor_cibles_de dossier resultat)
    get_property(cibles DIRECTORY ${dossier} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(sous DIRECTORY ${dossier} PROPERTY SUBDIRECTORIES)
    foreach(s ${sous})
        _vantor_cibles_de(${s} autres)
        list(APPEND cibles ${autres})
    endforeach()
    set(${resultat} ${cibles} PARENT_SCOPE)
endfunction()

function(vantor_verifier_dossier_programme)
    # What dossier_programme builds: its dependencies, theirs, and so on.
    set(atteintes dossier_programme)
    set(a_voir dossier_programme)
    while(a_voir)
        list(POP_FRONT a_voir cible)
        get_property(dependances TARGET ${cible} PROPERTY MANUALLY_ADDED_DEPENDENCIES)
        foreach(d ${dependances})
            if(TARGET ${d} AND NOT d IN_LIST atteintes)
                list(APPEND atteintes ${d})
                list(APPEND a_voir ${d})
            endif()
        endforeach()
    endwhile()

    get_property(ecrivent GLOBAL PROPERTY VANTOR_CIBLES_DOSSIER)
    _vantor_cibles_de(${CMAKE_SOURCE_DIR} cibles)
    foreach(cible ${cibles})
        get_target_property(genre ${cible} TYPE)
        if(genre STREQUAL "EXECUTABLE")
            get_target_property(sortie ${cible} RUNTIME_OUTPUT_DIRECTORY)
        elseif(genre STREQUAL "SHARED_LIBRARY" OR genre STREQUAL "MODULE_LIBRARY")
            get_target_property(sortie ${cible} LIBRARY_OUTPUT_DIRECTORY)
        else()
            continue()
        endif()
        _vantor_nomme_dossiers(ecrit "${sortie}")
        if(ecrit)
            list(APPEND ecrivent ${cible})
        endif()
    endforeach()

    set(oubliees)
    foreach(cible ${ecrivent})
        if(NOT cible IN_LIST atteintes)
            list(APPEND oubliees ${cible})
        endif()
    endforeach()
    if(oubliees)
        list(REMOVE_DUPLICATES oubliees)
        list(JOIN oubliees ", " liste)
        message(FATAL_ERROR "Ces cibles mettent un fichier dans ${VANTOR_PROGRAM_DIR} ou ${VANTOR_MISEAJOUR_DIR} sans "
            "être des dépendances de dossier_programme, que la commande de lancement construit seule : ${liste}. "
            "Déclarez-les avec vantor_program_file (fichiers du programme) ou add_dependencies(dossier_programme …).")
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vantor_verifier_dossier_programme)
