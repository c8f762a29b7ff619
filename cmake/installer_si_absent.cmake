# cmake -DSOURCE=<folder> -DCIBLE=<program folder> -DPREMIER=<file> [-DAVEC=<f1;f2>] -P installer_si_absent.cmake
# Installs PREMIER (and the AVEC files that go with it) from the freshly built SOURCE into the program folder
# only when the program folder has no PREMIER yet: a rebuild never replaces a database that holds the
# user's data or a catalogue already updated.
if(NOT EXISTS "${CIBLE}/${PREMIER}")
    foreach(f ${PREMIER} ${AVEC})
        get_filename_component(dossier "${CIBLE}/${f}" DIRECTORY)
        file(MAKE_DIRECTORY "${dossier}")
        file(COPY_FILE "${SOURCE}/${f}" "${CIBLE}/${f}")
    endforeach()
endif()
