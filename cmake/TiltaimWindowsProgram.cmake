# The Windows program's own parts: its manifest and version resource, compiled in through windres,
# and beside tiltaim.exe in the build folder what it finds there once installed: the libraries'
# DLLs and DejaVu Sans in fonts\ (Windows has no DejaVu; the screens are laid out for its
# measures). The build folder then runs as the installed program does, under Wine too.
enable_language(RC)
# Windows versions have four parts.
set(TILTAIM_WINDOWS_VERSION ${PROJECT_VERSION}.0)
set(windows_packaging_dir ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows)
set(windows_generated_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(TILTAIM_MANIFEST ${windows_generated_dir}/tiltaim.exe.manifest)
configure_file(${windows_packaging_dir}/tiltaim.exe.manifest.in ${TILTAIM_MANIFEST} @ONLY)
# The icon Explorer, the Start menu and the taskbar show, rendered from the same SVG as the Linux
# one when the tools are there (librsvg2-bin, icoutils); without them the program has none.
find_program(TILTAIM_RSVG_CONVERT rsvg-convert)
find_program(TILTAIM_ICOTOOL icotool)
set(TILTAIM_ICON_RESOURCE "")
set(resource_inputs ${TILTAIM_MANIFEST})
if(TILTAIM_RSVG_CONVERT AND TILTAIM_ICOTOOL)
  set(icon ${windows_generated_dir}/tiltaim.ico)
  set(icon_svg ${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux/tiltaim.svg)
  set(icon_commands)
  set(icon_pngs)
  foreach(size 16 24 32 48 64 256)
    set(png ${windows_generated_dir}/icon-${size}.png)
    list(APPEND icon_commands COMMAND ${TILTAIM_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
         ${icon_svg})
    # The largest stays PNG inside the icon, as Windows reads it since Vista.
    if(size EQUAL 256)
      list(APPEND icon_pngs -r ${png})
    else()
      list(APPEND icon_pngs ${png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${icon} ${icon_commands}
    COMMAND ${TILTAIM_ICOTOOL} -c -o ${icon} ${icon_pngs}
    DEPENDS ${icon_svg} VERBATIM)
  add_custom_target(tiltaim_icon DEPENDS ${icon})
  add_dependencies(tiltaim tiltaim_icon)
  set(TILTAIM_ICON_RESOURCE "1 ICON \"${icon}\"")
  list(APPEND resource_inputs ${icon})
endif()
configure_file(${windows_packaging_dir}/tiltaim.rc.in ${windows_generated_dir}/tiltaim.rc @ONLY)
target_sources(tiltaim PRIVATE ${windows_generated_dir}/tiltaim.rc)
set_source_files_properties(${windows_generated_dir}/tiltaim.rc PROPERTIES
  OBJECT_DEPENDS "${resource_inputs}")
# Symbols stay in the build's objects; the program people run is a third of the size without.
target_link_options(tiltaim PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)

set(TILTAIM_WINDOWS_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${TILTAIM_WINDOWS_FONT})
  message(FATAL_ERROR "the Windows program ships DejaVu Sans: apt-get install fonts-dejavu-core")
endif()
file(GLOB TILTAIM_WINDOWS_DLLS ${TILTAIM_WINDOWS_DEPS}/bin/*.dll)
add_custom_command(TARGET tiltaim POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TILTAIM_WINDOWS_DLLS} $<TARGET_FILE_DIR:tiltaim>
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:tiltaim>/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TILTAIM_WINDOWS_FONT}
          $<TARGET_FILE_DIR:tiltaim>/fonts
  COMMENT "The DLLs and fonts\\ beside tiltaim.exe")
