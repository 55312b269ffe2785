# The Debian package: the VST3 and LV2 bundles, the CLAP module, the standalone program with its
# menu entry, icon and AppStream metadata, the render tool, the manual pages,
# the changelog and the machine-readable copyright, where Debian puts them.
#   (cd build/release && cpack)   ->   corvane_<version>_amd64.deb
# The version is PROJECT_VERSION (the top-level project()), the release date
# CORVANE_RELEASE_DATE beside it; both reach every file below.
set(packaging "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${packaging}")

# Texts with the version, the date and the names filled in.
configure_file("${PROJECT_SOURCE_DIR}/packaging/${CORVANE_APP_ID}.desktop.in" "${packaging}/${CORVANE_APP_ID}.desktop" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/${CORVANE_APP_ID}.metainfo.xml.in" "${packaging}/${CORVANE_APP_ID}.metainfo.xml"
               @ONLY)
foreach(page corvane corvane-render)
    configure_file("${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in" "${packaging}/${page}.1" @ONLY)
endforeach()
# The copyright file carries the AGPL's full text (Debian has no common copy of it),
# each line indented by one space and empty lines written as " .".
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" agpl)
string(REGEX REPLACE "[ \t]+\n" "\n" agpl "${agpl}")
string(STRIP "${agpl}" agpl)
string(REPLACE "\n" "\n " agpl " ${agpl}")
string(REPLACE "\n \n" "\n .\n" agpl "${agpl}")
string(REPLACE "\n \n" "\n .\n" agpl "${agpl}")
set(CORVANE_AGPL_TEXT "${agpl}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/copyright.in" "${packaging}/copyright" @ONLY)

# Compressed as Debian wants them: gzip -9, without a name or a time stamp.
set(gzipped)
foreach(file corvane.1 corvane-render.1)
    add_custom_command(OUTPUT "${packaging}/${file}.gz"
                       COMMAND gzip -9nc "${packaging}/${file}" > "${packaging}/${file}.gz"
                       DEPENDS "${packaging}/${file}" VERBATIM)
    list(APPEND gzipped "${packaging}/${file}.gz")
endforeach()
add_custom_command(OUTPUT "${packaging}/changelog.gz"
                   COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/packaging/changelog" > "${packaging}/changelog.gz"
                   DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog" VERBATIM)
list(APPEND gzipped "${packaging}/changelog.gz")
add_custom_target(corvane-package-files ALL DEPENDS ${gzipped})

install(DIRECTORY "${CORVANE_VST3_BUNDLE}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${CORVANE_LV2_BUNDLE}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
# The factory presets as VST3 preset files, where Linux VST3 hosts look for them.
install(DIRECTORY "${CORVANE_VST3_PRESETS}" DESTINATION "share/vst3/presets/${CORVANE_VENDOR}")
install(FILES "$<TARGET_FILE:Corvane_CLAP>" DESTINATION lib/clap)
install(PROGRAMS "${CORVANE_STANDALONE}" DESTINATION bin RENAME corvane)
install(TARGETS corvane-render RUNTIME DESTINATION bin)
install(FILES "${packaging}/copyright" "${packaging}/changelog.gz" DESTINATION share/doc/corvane)
install(FILES "${packaging}/corvane.1.gz" "${packaging}/corvane-render.1.gz" DESTINATION share/man/man1)
install(FILES "${packaging}/${CORVANE_APP_ID}.desktop" DESTINATION share/applications)
install(FILES "${packaging}/${CORVANE_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/corvane.svg" DESTINATION share/icons/hicolor/scalable/apps
        RENAME "${CORVANE_APP_ID}.svg")
foreach(size 48 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/corvane-${size}.png"
            DESTINATION "share/icons/hicolor/${size}x${size}/apps" RENAME "${CORVANE_APP_ID}.png")
endforeach()

# Symbols stay out of the package, as Debian's own packages strip them
# (shared objects down to what they export, programs of everything unneeded).
install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    foreach(object lib/vst3/Corvane.vst3/Contents/x86_64-linux/Corvane.so lib/lv2/Corvane.lv2/libCorvane.so
                   lib/clap/Corvane.clap)
        execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded \"\${root}/\${object}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    foreach(program bin/corvane bin/corvane-render)
        execute_process(COMMAND strip --remove-section=.comment --remove-section=.note \"\${root}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
")

# Read by cpack before it packs. The package's file times are the build's date
# too (CPack's archives honour SOURCE_DATE_EPOCH, set here unless set outside).
# The libraries the binaries link are found by dpkg-shlibdeps here rather than
# by CPack's own scan, which takes a shared object right under /usr/lib (the
# CLAP module in /usr/lib/clap) for a library and adds ldconfig calls to the
# package's scripts, which Debian's policy forbids for a plug-in.
set(packaged_binaries "$<TARGET_FILE:Corvane_Standalone>" "$<TARGET_FILE:corvane-render>"
                      "$<TARGET_FILE:Corvane_VST3>" "$<TARGET_FILE:Corvane_LV2>" "$<TARGET_FILE:Corvane_CLAP>")
file(GENERATE OUTPUT "${packaging}/cpack-project.cmake" CONTENT "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${CORVANE_SOURCE_DATE_EPOCH})
endif()
set(shlibdeps_dir \"${packaging}/shlibdeps\")
file(REMOVE_RECURSE \"\${shlibdeps_dir}\")
file(WRITE \"\${shlibdeps_dir}/debian/control\" \"Source: corvane\\n\\nPackage: corvane\\nArchitecture: any\\n\")
set(binaries \"$<JOIN:${packaged_binaries},;>\")
list(TRANSFORM binaries PREPEND -e)
execute_process(COMMAND dpkg-shlibdeps -O \${binaries} WORKING_DIRECTORY \"\${shlibdeps_dir}\"
                OUTPUT_VARIABLE shlibdeps OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE \"^shlibs:Depends=\" \"\" CPACK_DEBIAN_PACKAGE_DEPENDS \"\${shlibdeps}\")
")
set(CPACK_PROJECT_CONFIG_FILE "${packaging}/cpack-project.cmake")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${CORVANE_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${CORVANE_VENDOR} <${CORVANE_COMPANY_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # corvane_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVANE_COMPANY_WEBSITE}")
# The standalone program loads the JACK client library at run time when it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "polyphonic virtual-analogue synthesizer (VST3, LV2, CLAP, standalone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvane is a 16-voice virtual-analogue synthesizer with unison, two filters,
an arpeggiator with a trance gate, effects and 63 factory presets.
.
It comes as a VST3, an LV2 and a CLAP plug-in, a standalone program (corvane)
and a command-line renderer (corvane-render).")
include(CPack)
