// libqvlink.so carries its own SQLite with its symbols kept inside: no SQLite function is reached through
// the library, so a program's own SQLite and the library's never replace each other.
#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

TEST(LibrarySqlite, NoSqliteFunctionIsReachedThroughTheLibrary) {
    // The library as this program loaded it; looking a name up in it searches it and what it needs.
    void* library = ::dlopen("libqvlink.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* name : {"sqlite3_open_v2", "sqlite3_prepare_v3", "sqlite3_libversion", "sqlite3_config"}) {
        EXPECT_EQ(::dlsym(library, name), nullptr) << name;
    }
    ::dlclose(library);
}

}  // namespace
