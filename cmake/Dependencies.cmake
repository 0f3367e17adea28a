# Every dependency comes from Debian's packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(boost_url 1.81 REQUIRED CONFIG)
find_package(ZXing REQUIRED CONFIG)

pkg_check_modules(JSC REQUIRED IMPORTED_TARGET javascriptcoregtk-4.1)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# stb: the images the screen shows (render) and, in the tests, pictures written to files.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Pictures held up to the camera are outside input: decoded by the system's libpng and libjpeg-turbo.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
# Text is measured with Pango; the screen is drawn with cairo.
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
if(ORVI_BENCH)
    find_package(benchmark REQUIRED)
endif()
