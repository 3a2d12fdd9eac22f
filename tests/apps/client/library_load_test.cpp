// A program linked to libqvlink.so: loading the library runs none of its modules' code, and the first
// member of a public class composes the system before it does anything.
#include <string>

#include <gtest/gtest.h>

#include "platform/ado/provider_openers.h"
#include "qvlink/errors.h"
#include "qvlink/qv_connection.h"
#include "support/temp_home.h"

namespace {

// Whether the embedded database's opener is registered; the opener found is put back.
bool EmbeddedProviderRegistered() {
    qv::ado::ProviderOpener opener = qv::ado::SetEmbeddedProviderOpener({});
    const bool registered = static_cast<bool>(opener);
    qv::ado::SetEmbeddedProviderOpener(std::move(opener));
    return registered;
}

TEST(LibraryLoad, ComposesTheSystemAtTheFirstMemberNotWhenLoaded) {
    qv::testing::TempHome home;
    EXPECT_FALSE(EmbeddedProviderRegistered());
    qv::QvConnection connection;
    std::string kind = "1";
    try {
        connection.QvExecute(kind, "select 1");  // an empty home has no database: the answer does not matter
    } catch (const qv::ComError&) {
    }
    EXPECT_TRUE(EmbeddedProviderRegistered());
}

}  // namespace
