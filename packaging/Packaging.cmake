# The Debian package: the programs and their resources in /opt/QN/qndiag/ (as a plain install with
# prefix /opt), the three commands on the PATH, the menu entries with the icon, and the copyright.
# Only the package preset (QN_PACKAGE) installs outside the prefix, so that a plain
# `cmake --install --prefix DIR` never writes to /usr.

set(QN_PROGRAM_DIR /opt/${QN_INSTALL_DIR})

# Commands on the PATH: links into the program folder, where the folder rule finds the resources.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/path-links)
foreach(program qndiag qndiag-cli qndiag-sim)
  file(CREATE_LINK ${QN_PROGRAM_DIR}/${program} ${CMAKE_BINARY_DIR}/path-links/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/path-links/${program} DESTINATION /usr/bin)
endforeach()

install(FILES packaging/qndiag.desktop packaging/qndiag-demo.desktop DESTINATION /usr/share/applications)
install(FILES packaging/icons/qndiag.svg DESTINATION /usr/share/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES packaging/icons/qndiag-${size}.png DESTINATION /usr/share/icons/hicolor/${size}x${size}/apps
          RENAME qndiag.png)
endforeach()
install(FILES packaging/copyright DESTINATION /usr/share/doc/qndiag)

# The car-PC logger, installed switched off: the systemd template unit, its options (a conffile,
# kept on upgrades) and the udev rule that starts it, which the operator copies into
# /etc/udev/rules.d/ to switch it on.
install(FILES packaging/logger/qndiag-logger@.service DESTINATION /lib/systemd/system)
install(FILES packaging/logger/qndiag-logger DESTINATION /etc/default)
install(FILES packaging/logger/60-qndiag-logger.rules DESTINATION /usr/share/qndiag/udev)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/packaging/logger/conffiles)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qndiag)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /opt)
set(CPACK_PACKAGE_CONTACT "The QN Diag developers <${QN_CONTACT_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "diagnostic and monitoring tool for gas-injection ECUs")
set(CPACK_PACKAGE_DESCRIPTION
    "QN Diag connects a PC to the control unit of an LPG or CNG gas-injection system over a serial\n"
    "port or Bluetooth, polls its 24 live values and shows them on a dashboard that the user lays\n"
    "out freely. The package also holds qndiag-cli, a headless monitor that prints or logs the\n"
    "live values and publishes them to an MQTT broker (with a systemd unit and a udev rule\n"
    "that make a car PC log by itself), and qndiag-sim, a simulated ECU on a pseudo-terminal\n"
    "(the Demo ECU menu entry), so that the program can be tried without a car.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from the binaries; the platform plugins that draw the window are
# loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
