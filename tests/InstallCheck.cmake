# Installs the build into a fresh prefix and checks what the desktop and the bus find there:
# the program, the D-Bus service file that starts it, the icon, the desktop entry and the
# MIME types naming that icon.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed: ${status}")
endif()
foreach(f bin/Pellum share/icons/hicolor/scalable/apps/pellum.svg share/applications/pellum.desktop
          share/mime/packages/pellum.xml share/dbus-1/services/org.pellum.Pellum.service)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ "${PREFIX}/share/dbus-1/services/org.pellum.Pellum.service" service)
if(NOT service MATCHES "Name=org.pellum.Pellum\n" OR NOT service MATCHES "Exec=${PREFIX}/bin/Pellum\n")
  message(FATAL_ERROR "the service file does not start the installed program:\n${service}")
endif()
file(READ "${PREFIX}/share/applications/pellum.desktop" desktop)
file(READ "${PREFIX}/share/mime/packages/pellum.xml" mime)
if(NOT desktop MATCHES "\nIcon=pellum\n" OR NOT mime MATCHES "<icon name=\"pellum\"/>")
  message(FATAL_ERROR "the desktop entry or the MIME types name no icon")
endif()
file(REMOVE_RECURSE "${PREFIX}")
