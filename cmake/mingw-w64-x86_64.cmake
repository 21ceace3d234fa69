# Cross-builds tiltaim for Windows x64 with Debian's mingw-w64 (g++-mingw-w64-x86-64), against
# the libraries tools/build_windows_deps.sh built:
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
#     -DTILTAIM_WINDOWS_DEPS=$(tools/build_windows_deps.sh)
# The posix thread model of the compiler, since the runtime's std::thread and std::mutex need it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(TILTAIM_WINDOWS_DEPS "$ENV{TILTAIM_WINDOWS_DEPS}" CACHE PATH
    "Prefix of the cross-built libraries (the path tools/build_windows_deps.sh prints)")
if(NOT TILTAIM_WINDOWS_DEPS)
  message(FATAL_ERROR "give the Windows libraries' prefix: -DTILTAIM_WINDOWS_DEPS=$(tools/build_windows_deps.sh)")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TILTAIM_WINDOWS_DEPS)

# Headers and libraries from the mingw sysroot and the prefix only, never from the build machine;
# programs (pkg-config, the compilers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TILTAIM_WINDOWS_DEPS})
set(CMAKE_PREFIX_PATH ${TILTAIM_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${TILTAIM_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The compiler's own runtime (libstdc++, libgcc, winpthread) linked in, so a program needs no DLL
# beside it but the libraries' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
