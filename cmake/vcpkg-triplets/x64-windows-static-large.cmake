# vcpkg's x64-windows-static, with expat counting lines, columns and bytes in 64 bits
# (XML_LARGE_SIZE), as the MinGW build's expat does: a stretch or a position past 2 GiB is
# then told right.
set(VCPKG_TARGET_ARCHITECTURE x64)
set(VCPKG_CRT_LINKAGE static)
set(VCPKG_LIBRARY_LINKAGE static)
if(PORT STREQUAL "expat")
  list(APPEND VCPKG_CMAKE_CONFIGURE_OPTIONS -DEXPAT_LARGE_SIZE=ON)
endif()
