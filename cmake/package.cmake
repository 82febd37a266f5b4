# `cpack -G DEB`: one Debian package with everything `cmake --install` puts in
# place. The libraries it needs come from dpkg-shlibdeps; what no binary links
# to (Qt's platform plugins, Qt's Spanish) is named here.
set(CPACK_PACKAGE_NAME kelt)
set(CPACK_PACKAGE_VENDOR ORVEX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KELT maintainers <kelt@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workbench for fiscal printers of the Mirra family")
set(CPACK_PACKAGE_DESCRIPTION
"KELT is the technician's workbench for installing, setting up, testing and
repairing fiscal printers of the Mirra family under the Argentine rules:
sample documents and Z closings, audits of the fiscal memory, header,
trailer and establishment lines, logos, fiscalization and printer
mechanics, over the printer's serial line or USB interface.
.
The package also holds kelt-sim, an emulator of a Mirra printer on a
pseudo-terminal, kelt-cli, the printer procedures on the command line, and
libkelt, the printer component with a C interface for point-of-sale
programs in any language, with its header and pkg-config file.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The C interface, libkelt.so.0, with its headers and pkg-config file: the
# shlibs file tells dpkg-shlibdeps of programs built on it which version they need.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

include(CPack)
