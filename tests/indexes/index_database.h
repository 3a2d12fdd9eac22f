// A fresh copy of a small sample database for each index test, opened as the query runner's shared
// connection of a request of computer PC01 with its catalogue loaded, plus helpers that write controlled
// quotes, definitions and series rows. The database is built once per test program.
#pragma once

#include <filesystem>
#include <string>

#include "indexes/index_compile_def.h"
#include "support/database/copied_database_test.h"

namespace qv::indexes::testing {

// One controlled daily quote.
struct Quote {
    std::string code, day;
    double open, high, low, close, change_percent;
    long turnover_thousands, volume;
    double market_value, capital;
};

// Every index log file below the data folder `home`, one after the other.
std::string IndexLogText(const std::filesystem::path& home);

class IndexDatabase : public qv::testing::CopiedDatabaseTest {
protected:
    IndexDatabase();

    // Replaces the quote of the code and day (a new code joins the stock list).
    void PutQuote(const Quote& quote);
    // Replaces the definition row of an index.
    void PutDefinition(const std::string& code, const std::string& members, const std::string& weights,
                       const std::string& weight_method, const std::string& ex_rights, const std::string& base_date,
                       const std::string& base_value);
    // The text of today's error log and index log beside the component.
    std::string ErrorLog() const;
    std::string IndexLog() const { return IndexLogText(Home()); }
};

}  // namespace qv::indexes::testing
