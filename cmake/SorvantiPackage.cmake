# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install` installs.
# Its library dependencies come from dpkg-shlibdeps; the GStreamer plugins that the player
# loads at run time cannot be seen that way and are recommended by name. Neither can the sandbox
# that WebKit runs the web player's pages in: without bubblewrap and its D-Bus proxy the web
# player windows refuse every page, so both are dependencies.
set(CPACK_PACKAGE_NAME ${SORVANTI_EXECUTABLE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${SORVANTI_COMPANY_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Internet radio player for Latin stations")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorvanti plays a fixed set of Spanish-language radio stations over the internet: a click\n"
    "on a station's logo plays it, and two stations open their own web player.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SORVANTI_COPYRIGHT_HOLDER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio")
set(CPACK_GENERATOR DEB)
include(CPack)
