# Third-party libraries. Boost.Asio/Beast are header-only; nghttp2 comes from
# the system natively and is compiled from Debian's source package for mingw.
find_package(Threads REQUIRED)

add_library(tessarn_boost INTERFACE)
target_compile_definitions(tessarn_boost INTERFACE BOOST_ASIO_NO_DEPRECATED BOOST_BEAST_USE_STD_STRING_VIEW)
if(CMAKE_CROSSCOMPILING)
  # Only the Boost headers may be visible to the cross compiler, never the
  # rest of /usr/include: a folder holding nothing but a link to them.
  set(TESSARN_BOOST_ROOT /usr/include CACHE PATH "Folder that contains the boost/ headers (1.81)")
  set(_boost_only ${CMAKE_BINARY_DIR}/boost-include)
  file(MAKE_DIRECTORY ${_boost_only})
  file(CREATE_LINK ${TESSARN_BOOST_ROOT}/boost ${_boost_only}/boost SYMBOLIC)
  target_include_directories(tessarn_boost SYSTEM INTERFACE ${_boost_only})
  target_link_libraries(tessarn_boost INTERFACE ws2_32 mswsock)
else()
  find_package(Boost 1.81 REQUIRED)
  target_link_libraries(tessarn_boost INTERFACE Boost::headers)
endif()

add_library(tessarn_nghttp2 INTERFACE)
if(CMAKE_CROSSCOMPILING)
  set(TESSARN_NGHTTP2_SOURCE "" CACHE FILEPATH "nghttp2 upstream tarball from Debian's source package (apt-get source --download-only nghttp2)")
  if(NOT EXISTS "${TESSARN_NGHTTP2_SOURCE}")
    message(FATAL_ERROR "TESSARN_NGHTTP2_SOURCE must name nghttp2's source tarball; scripts/setup fetches it from Debian")
  endif()
  include(ExternalProject)
  set(_ng_prefix ${CMAKE_BINARY_DIR}/nghttp2)
  ExternalProject_Add(nghttp2_build
    URL ${TESSARN_NGHTTP2_SOURCE}
    PREFIX ${_ng_prefix}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_INSTALL_PREFIX=${_ng_prefix}/install
      -DENABLE_LIB_ONLY=ON -DENABLE_STATIC_LIB=ON -DENABLE_SHARED_LIB=OFF
      -DENABLE_DOC=OFF -DENABLE_EXAMPLES=OFF -DENABLE_HPACK_TOOLS=OFF -DENABLE_APP=OFF
      -DWITH_LIBXML2=OFF -DWITH_JEMALLOC=OFF
    BUILD_BYPRODUCTS ${_ng_prefix}/install/lib/libnghttp2.a
    DOWNLOAD_EXTRACT_TIMESTAMP ON)
  file(MAKE_DIRECTORY ${_ng_prefix}/install/include)
  add_dependencies(tessarn_nghttp2 nghttp2_build)
  target_include_directories(tessarn_nghttp2 SYSTEM INTERFACE ${_ng_prefix}/install/include)
  target_link_libraries(tessarn_nghttp2 INTERFACE ${_ng_prefix}/install/lib/libnghttp2.a)
  target_compile_definitions(tessarn_nghttp2 INTERFACE NGHTTP2_STATICLIB)
elseif(WIN32)
  # Building on Windows (MSVC with the vcpkg manifest): nghttp2 from vcpkg;
  # SHA-256 comes from the system's CNG, so no OpenSSL.
  find_path(NGHTTP2_INCLUDE_DIR nghttp2/nghttp2.h REQUIRED)
  find_library(NGHTTP2_LIBRARY NAMES nghttp2 nghttp2_static REQUIRED)
  target_include_directories(tessarn_nghttp2 SYSTEM INTERFACE ${NGHTTP2_INCLUDE_DIR})
  target_link_libraries(tessarn_nghttp2 INTERFACE ${NGHTTP2_LIBRARY})
  target_link_libraries(tessarn_boost INTERFACE ws2_32 mswsock)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(NGHTTP2 REQUIRED IMPORTED_TARGET libnghttp2)
  target_link_libraries(tessarn_nghttp2 INTERFACE PkgConfig::NGHTTP2)
  find_package(OpenSSL REQUIRED)
endif()
