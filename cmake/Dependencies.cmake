# Third-party libraries, found once for the whole tree.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
# QtTest would put this checkout's folders on every test's compile line (for QFINDTESTDATA,
# which we do not use); that keeps ccache from sharing objects between checkouts.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
find_package(SQLite3 REQUIRED)
find_package(jsoncpp CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(Iconv REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(TIFF REQUIRED)
find_package(JPEG REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6Keychain QUIET)
find_package(benchmark QUIET)
find_package(PkgConfig REQUIRED)

pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
# Poppler's own drawing classes (libpoppler-private-dev): pages drawn with one device kept open.
pkg_check_modules(POPPLER REQUIRED IMPORTED_TARGET poppler)
find_path(POPPLER_SPLASH_INCLUDE_DIR SplashOutputDev.h PATHS ${POPPLER_INCLUDE_DIRS} NO_DEFAULT_PATH REQUIRED)
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# libharu ships neither a CMake config nor a .pc file.
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIBRARY hpdf REQUIRED)
add_library(qv::hpdf UNKNOWN IMPORTED)
set_target_properties(qv::hpdf PROPERTIES IMPORTED_LOCATION ${HPDF_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${HPDF_INCLUDE_DIR})

# OpenCV without libopencv-dev: no config file, so find the three libraries by hand.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
add_library(qv::opencv INTERFACE IMPORTED)
set_target_properties(qv::opencv PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${OPENCV_INCLUDE_DIR})
foreach(m opencv_core opencv_imgproc opencv_imgcodecs)
  find_library(${m}_LIB ${m} REQUIRED)
  target_link_libraries(qv::opencv INTERFACE ${${m}_LIB})
endforeach()

# cpp-httplib is shipped compiled: its .pc defines must be used, and it needs OpenSSL.
add_library(qv::httplib INTERFACE IMPORTED)
target_link_libraries(qv::httplib INTERFACE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
