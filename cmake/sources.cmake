# Source lists by module. New files in these folders are picked up at the next
# configure; CONFIGURE_DEPENDS re-checks the folders on every build.
set(_src ${CMAKE_SOURCE_DIR}/src)

file(GLOB TESSARN_PLATFORM_SOURCES CONFIGURE_DEPENDS
  ${_src}/platform/*.cpp ${_src}/platform/${TESSARN_BACKEND}/*.cpp)
file(GLOB TESSARN_CORE_SOURCES CONFIGURE_DEPENDS
  ${_src}/service/hub/api/*.cpp ${_src}/service/hub/process/*.cpp)
file(GLOB TESSARN_HTTP_SOURCES CONFIGURE_DEPENDS
  ${_src}/service/hub/http/*.cpp ${_src}/service/hub/*.cpp)
file(GLOB TESSARN_ENTRY_SOURCES CONFIGURE_DEPENDS ${_src}/service/${TESSARN_ENTRY}/*.cpp)
# main.cpp is the process entry; the rest of the entry folder is a library so
# that unit tests can drive the lifecycle with fakes.
list(FILTER TESSARN_ENTRY_SOURCES EXCLUDE REGEX "/main\\.cpp$")
set(TESSARN_ENTRY_MAIN ${_src}/service/${TESSARN_ENTRY}/main.cpp)
file(GLOB TESSARN_DEMO_SOURCES CONFIGURE_DEPENDS ${_src}/demo/*.cpp)

# The service executable: the entry for this platform, the hub and one pinned
# digest. Test builds pin other files through the same function.
function(tessarn_add_service name digest_source)
  add_executable(${name} ${TESSARN_ENTRY_MAIN} ${digest_source})
  target_link_libraries(${name} PRIVATE tessarn_entry)
endfunction()
