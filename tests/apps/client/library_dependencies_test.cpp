// libqvlink.so carries SQLite, zlib and fmt's compiled part itself, their symbols kept inside: none of
// their functions is reached through the library, so a program's own copies of them and the library's
// never replace each other.
#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

struct CarriedFunction {
    const char* library;
    const char* name;
};

constexpr CarriedFunction kCarriedFunctions[] = {
    {"SQLite", "sqlite3_open_v2"},
    {"SQLite", "sqlite3_prepare_v3"},
    {"SQLite", "sqlite3_libversion"},
    {"SQLite", "sqlite3_config"},
    {"zlib", "inflate"},
    {"zlib", "crc32"},
    {"zlib", "zlibVersion"},
    {"fmt",
     "_ZN3fmt2v97vformatB5cxx11ENS0_17basic_string_viewIcEENS0_17basic_format_argsINS0_20basic_format_"
     "contextINS0_8appenderEcEEEE"},  // fmt::vformat(string_view, format_args)
};

TEST(LibraryDependencies, NoFunctionOfTheLibrariesItCarriesIsReachedThroughIt) {
    // The library as this program loaded it; looking a name up in it searches it and what it needs.
    void* library = ::dlopen("libqvlink.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const auto& function : kCarriedFunctions) {
        EXPECT_EQ(::dlsym(library, function.name), nullptr) << function.library << ": " << function.name;
    }
    ::dlclose(library);
}

}  // namespace
