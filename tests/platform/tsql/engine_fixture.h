// A fresh embedded database for one test, run through the project's own provider, with results
// written as text rows ("a | b", NULL for Null) for compact expectations. One per test; one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "support/temp_home.h"

namespace qv::tsql::testing {

class Engine {
public:
    Engine();
    // Runs a batch and returns all its results.
    std::vector<ado::ResultSet> Run(std::string_view batch);
    // The rows of the batch's last result, each written as "v1 | v2 …".
    std::vector<std::string> Rows(std::string_view batch);
    // The error message of a failing batch, or "(no error)".
    std::string ErrorOf(std::string_view batch);

private:
    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

}  // namespace qv::tsql::testing
