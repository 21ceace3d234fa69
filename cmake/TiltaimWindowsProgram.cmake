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
configure_file(${windows_packaging_dir}/tiltaim.rc.in ${windows_generated_dir}/tiltaim.rc @ONLY)
target_sources(tiltaim PRIVATE ${windows_generated_dir}/tiltaim.rc)
set_source_files_properties(${windows_generated_dir}/tiltaim.rc PROPERTIES
  OBJECT_DEPENDS ${TILTAIM_MANIFEST})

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
