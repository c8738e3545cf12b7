# What a desktop needs beside the program: the launcher entry, the application icon in the
# hicolor theme (the SVG, and PNG sizes rendered from it here), the AppStream metadata, the
# install rules that put them in their standard places, and the Debian package built from them.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
include(GNUInstallDirs)

set(TINDRA_PRODUCT_NAME "Tindra Markdown")
set(TINDRA_PACKAGE_NAME "tindra-markdown")
set(TINDRA_ICON_SVG "${CMAKE_SOURCE_DIR}/icons/tindra-markdown.svg")
set(TINDRA_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")
set(TINDRA_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(TINDRA_EMBEDDED_ICON "${TINDRA_ICON_DIR}/256x256/apps/${TINDRA_IDENTIFIER}.png")

set(TINDRA_ICON_PNGS "")
foreach(size ${TINDRA_ICON_SIZES})
  set(folder "${TINDRA_ICON_DIR}/${size}x${size}/apps")
  set(png "${folder}/${TINDRA_IDENTIFIER}.png")
  add_custom_command(
    OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size} --output "${png}" "${TINDRA_ICON_SVG}"
    DEPENDS "${TINDRA_ICON_SVG}"
    VERBATIM)
  list(APPEND TINDRA_ICON_PNGS "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(app-icons ALL DEPENDS ${TINDRA_ICON_PNGS})

# The window shows the same icon: the 256-pixel rendering is linked into the program.
configure_file("${CMAKE_SOURCE_DIR}/cmake/app_icon.S.in" "${TINDRA_GEN}/app_icon.S" @ONLY)
set_source_files_properties("${TINDRA_GEN}/app_icon.S" PROPERTIES OBJECT_DEPENDS "${TINDRA_EMBEDDED_ICON}")
add_library(tindra_app_icon OBJECT "${TINDRA_GEN}/app_icon.S")
add_dependencies(tindra_app_icon app-icons)

set(TINDRA_DESKTOP_ENTRY "${CMAKE_BINARY_DIR}/data/${TINDRA_IDENTIFIER}.desktop")
set(TINDRA_METAINFO "${CMAKE_BINARY_DIR}/data/${TINDRA_IDENTIFIER}.metainfo.xml")
configure_file("${CMAKE_SOURCE_DIR}/data/tindra-markdown.desktop.in" "${TINDRA_DESKTOP_ENTRY}" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/data/tindra-markdown.metainfo.xml.in" "${TINDRA_METAINFO}" @ONLY)

# Only the shipped program and its desktop files are installed: never the test build, the
# tools or the tests.
install(TARGETS tindra-markdown RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${TINDRA_DESKTOP_ENTRY}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${TINDRA_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${TINDRA_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${TINDRA_IDENTIFIER}.svg")

# `make package` builds first; packaging itself then only installs, instead of checking every
# target of the project (tests and tools included) once more.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# `make package`: a Debian package whose dependencies dpkg-shlibdeps reads off the libraries the
# program links.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${TINDRA_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tindra")
set(CPACK_PACKAGE_CONTACT "Tindra Markdown maintainers <maintainers@tindra.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Markdown viewer and live editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Opens Markdown files as tabs, shows them as rendered pages and edits them as Markdown source,\nside by side with the page or in a live mode, with a folder explorer, outline, search and\nexport to HTML, PDF and Word.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "editors")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
