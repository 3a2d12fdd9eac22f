// Times the translator on the sample database: GFun_ConvertToSql of one command of a kind, the catalogue
// and the permissions loaded once, as a request of computer PC01 loads them. Header only (each benchmark is
// one program); one thread.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "bench_database.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/command_translator.h"
#include "catalogue/table_catalogue_load.h"
#include "catalogue/table_permissions.h"
#include "foundation/request_context.h"
#include "platform/ado/connection.h"
#include "platform/system/thread_state.h"
#include "service/composition.h"
#include "support/temp_home.h"

namespace qv::bench {

// Translates `command` as `kind` ("SQL1", "SQL2" …) once an iteration; skipped without a sample database.
inline void TimeTranslation(benchmark::State& state, const std::string& kind, const std::string& command) {
    const std::filesystem::path folder = DatabaseFolder();
    if (SkippedWithoutDatabase(state, folder, "qvlink sample-db")) return;
    service::ComposeSystem();  // a kind "2" command reaches the saved-query builders through it
    testing::TempHome logs;
    auto connection = OpenAsRequest(folder, logs.path());
    bool lazy = true;
    std::string caller = "QvLink";
    catalogue::Sub_LoadTableDefinitions(lazy, caller);
    catalogue::Catalogue().TablePermissions = catalogue::GFun_LoadTablePermissions();
    for (auto _ : state) {
        std::string text = command;
        std::string usage;
        foundation::Context().Trace.clear();
        benchmark::DoNotOptimize(catalogue::GFun_ConvertToSql(kind, text, usage));
    }
    connection->Close();
    ResetThreadState();
}

}  // namespace qv::bench
