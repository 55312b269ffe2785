# The Debian package: the VST3 and LV2 bundles, the standalone program and the
# render tool, installed where Linux hosts look for them.
#   (cd build/release && cpack)   ->   corvane_<version>_amd64.deb
set(artefacts "${CMAKE_BINARY_DIR}/plugin/Corvane_artefacts/$<CONFIG>")
install(DIRECTORY "${artefacts}/VST3/Corvane.vst3" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${artefacts}/LV2/Corvane.lv2" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS "${artefacts}/Standalone/Corvane" DESTINATION bin RENAME corvane)
install(TARGETS corvane-render RUNTIME DESTINATION bin)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION share/doc/corvane RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Olvenna")
set(CPACK_PACKAGE_CONTACT "Olvenna <info@olvenna.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # corvane_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVANE_COMPANY_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the libraries the binaries link, found by dpkg-shlibdeps
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "polyphonic virtual-analogue synthesizer (VST3, LV2, standalone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvane is a 16-voice virtual-analogue synthesizer with unison, two filters, an arpeggiator with a trance gate, \
effects and 63 factory presets. It comes as a VST3 and an LV2 plug-in, a standalone program (corvane) and a \
command-line renderer (corvane-render). Licence: AGPL-3.0.")
include(CPack)
