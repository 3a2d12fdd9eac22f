# Every outside library the project uses, found in one place. The Debian packages that provide them are
# listed in scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
# libqvlink.so carries SQLite and zlib itself, from the static archives of the same Debian packages
# (src/CMakeLists.txt).
find_library(SQLITE3_STATIC_LIBRARY NAMES libsqlite3.a REQUIRED)
find_library(ZLIB_STATIC_LIBRARY NAMES libz.a REQUIRED)
find_package(Boost 1.74 REQUIRED)  # header-only: Boost.Multiprecision for wide decimal intermediates
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)  # the desktop front end and its tests
# The desktop tests type and click through the X server with the XTest extension.
pkg_check_modules(X11_XTEST REQUIRED IMPORTED_TARGET x11 xtst)
