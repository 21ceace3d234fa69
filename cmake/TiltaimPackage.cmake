# What `cmake --install` puts where, and the Debian package CPack makes of it
# (tiltaim_<version>_amd64.deb). The libraries come from Debian: dpkg-shlibdeps names them.
include(GNUInstallDirs)
set(packaging_dir ${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux)
set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated_dir})

install(TARGETS tiltaim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_dir}/tiltaim.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_dir}/tiltaim.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${packaging_dir}/io.github.tiltaim.metainfo.xml.in
               ${generated_dir}/io.github.tiltaim.metainfo.xml @ONLY)
install(FILES ${generated_dir}/io.github.tiltaim.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(${packaging_dir}/changelog.in ${generated_dir}/changelog @ONLY)

# The PNG icons, rendered from the SVG; the man page, from the program's own --help. Both tools
# are optional for a plain build, so only a packaging build misses them.
find_program(TILTAIM_RSVG_CONVERT rsvg-convert)
find_program(TILTAIM_HELP2MAN help2man)
find_program(TILTAIM_GZIP gzip)
set(package_outputs)
if(TILTAIM_RSVG_CONVERT)
  foreach(size 16 32 48 64 128 256)
    set(png ${generated_dir}/icons/${size}x${size}/tiltaim.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated_dir}/icons/${size}x${size}
      COMMAND ${TILTAIM_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${packaging_dir}/tiltaim.svg
      DEPENDS ${packaging_dir}/tiltaim.svg VERBATIM)
    list(APPEND package_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
if(TILTAIM_HELP2MAN AND TILTAIM_GZIP)
  set(man ${generated_dir}/tiltaim.1.gz)
  add_custom_command(OUTPUT ${man}
    COMMAND ${TILTAIM_HELP2MAN} --no-info --section=1
            "--name=aim and click the mouse with a phone" --output=${generated_dir}/tiltaim.1
            $<TARGET_FILE:tiltaim>
    COMMAND ${TILTAIM_GZIP} -9nf ${generated_dir}/tiltaim.1
    DEPENDS tiltaim VERBATIM)
  list(APPEND package_outputs ${man})
  install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TILTAIM_GZIP)
  set(changelog ${generated_dir}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${TILTAIM_GZIP} -9nc ${generated_dir}/changelog > ${changelog}
    DEPENDS ${generated_dir}/changelog)
  list(APPEND package_outputs ${changelog})
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
add_custom_target(tiltaim_package_files ALL DEPENDS ${package_outputs})

# The phone's page for browsers, from the WebAssembly build beside this one, when it was built.
set(TILTAIM_WEB_PAGE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/build-web/page
    CACHE PATH "The web build's page folder to install into share/tiltaim/web")
install(DIRECTORY ${TILTAIM_WEB_PAGE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tiltaim/web
        OPTIONAL FILES_MATCHING PATTERN "*.html" PATTERN "*.js" PATTERN "*.wasm" PATTERN "*.gz")
# The page's font is Debian's own DejaVu Sans (a dependency), linked rather than copied.
install(CODE "
  set(web \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/tiltaim/web\")
  if(EXISTS \"\${web}/index.html\")
    file(CREATE_LINK ../../fonts/truetype/dejavu/DejaVuSans.ttf \"\${web}/DejaVuSans.ttf\" SYMBOLIC)
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tiltaim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The tiltaim developers <tiltaim@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "aim and click a computer's mouse with a phone")
set(CPACK_PACKAGE_DESCRIPTION
    "tiltaim turns a phone on the same network into a wireless pointer: tilt\n"
    "the phone to move the mouse, tap to click. The desktop announces itself on\n"
    "the local network, a phone finds it, pairs once, calibrates and aims. A\n"
    "phone without the app can use its browser.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_FILE_NAME tiltaim_${PROJECT_VERSION}_amd64)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tiltaim/tiltaim)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop draws its text with DejaVu Sans, found through Fontconfig.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_CURRENT_SOURCE_DIR}/dist)
# Its staging tree stays in the build folder wherever cpack is run from.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/cpack)
include(CPack)
