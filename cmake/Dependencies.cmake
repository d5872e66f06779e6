# Every outside library the tree uses, found once and offered as an imported
# target. Each has one home area in platform/ (docs/DESIGN.md, "Layers"); above
# platform/ only the framework's file cipher calls mbed TLS itself, and the
# tests, tools and benchmarks use some of them as peers and baselines.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)

pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(MOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)

# The web page engine, litehtml, and the HTML parser under it, gumbo: their
# static libraries, linked into libplatform.so. They cannot load on first use
# as the C libraries do (the engine's classes are subclassed, and both reach
# data of the other), and linked in they cost the loader no library of its own.
find_library(LITEHTML_LIBRARY NAMES liblitehtml.a REQUIRED)
find_library(GUMBO_LIBRARY NAMES libgumbo.a REQUIRED)
find_path(LITEHTML_INCLUDE_DIR litehtml/litehtml.h REQUIRED)
find_path(GUMBO_INCLUDE_DIR gumbo.h REQUIRED)
add_library(litehtml_static INTERFACE)
target_link_libraries(litehtml_static INTERFACE ${LITEHTML_LIBRARY} ${GUMBO_LIBRARY})
target_include_directories(litehtml_static SYSTEM INTERFACE ${LITEHTML_INCLUDE_DIR} ${GUMBO_INCLUDE_DIR})

find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
find_path(MBEDTLS_INCLUDE_DIR mbedtls/aes.h REQUIRED)
add_library(mbedcrypto INTERFACE)
target_link_libraries(mbedcrypto INTERFACE ${MBEDCRYPTO_LIBRARY})
target_include_directories(mbedcrypto INTERFACE ${MBEDTLS_INCLUDE_DIR})

if(LUMENHALL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)  # the layer check
endif()
if(LUMENHALL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

if(LUMENHALL_BUILD_TESTS)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)  # hostile pictures deflate what they hold
endif()
