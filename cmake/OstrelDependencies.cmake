find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network Concurrent Gui Widgets Svg DBus Test)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(QCoro6 0.8 REQUIRED COMPONENTS Core Network DBus)
find_package(Qt6Keychain REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(PkgConfig REQUIRED)
# SQLCipher 4.6 reports the version of the SQLite it is built on.
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher>=3.46)
pkg_check_modules(GNUTLS REQUIRED IMPORTED_TARGET gnutls>=3.7)
# The vault: XChaCha20-Poly1305 and random bytes from libsodium, PBKDF2 and
# HKDF from OpenSSL (libsodium 1.0.18 has no HKDF).
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium>=1.0.18)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

if(OSTREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # Loopback HTTP servers that play the REST services in tests.
  pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(OSTREL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# libetpan: found by hand, not through its pkg-config file, which adds a
# no-PIE flag that breaks linking against Qt.
find_path(ETPAN_INCLUDE_DIR libetpan/libetpan.h REQUIRED)
find_library(ETPAN_LIBRARY etpan REQUIRED)
add_library(ostrel_etpan INTERFACE)
target_include_directories(ostrel_etpan SYSTEM INTERFACE ${ETPAN_INCLUDE_DIR})
target_link_libraries(ostrel_etpan INTERFACE ${ETPAN_LIBRARY})
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0>=3.2)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
