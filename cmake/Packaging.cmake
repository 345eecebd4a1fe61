# The Debian package: `cpack -G DEB` in a build folder (see the README's
# "Install" section). Runtime dependencies are computed from the installed
# programs and modules by dpkg-shlibdeps, not listed by hand.
set(CPACK_PACKAGE_NAME halvard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Halvard developers")
set(CPACK_PACKAGE_CONTACT "The Halvard developers <halvard@halvard.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test tool for USB fingerprint sensors")
set(CPACK_PACKAGE_DESCRIPTION
  "Halvard is a desktop test tool for sensor engineers: capture images in a loop, enroll and identify fingers, navigation mode, LED control and the pre-boot authentication store, through a simulated sensor or real readers driven by libfprint.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # halvard_1.1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halvard.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system and image-format plugins at run time, out of
# shlibdeps' sight: the window cannot open without the first, halvard-eval
# reads no TIFF set without the second.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")
# shlibdeps reads every ELF file in the package, the sensor modules in
# lib/halvard included, so libfprint's runtime is a dependency through them.

include(CPack)
