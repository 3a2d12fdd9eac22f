// Speed of the settings store as request preparation uses it: many single reads from a store that
// holds the client options of one user.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/settings/vb_settings.h"
#include "support/temp_home.h"

namespace {

void BM_GetSettingFromAFullStore(benchmark::State& state) {
    qv::testing::TempHome home;
    const int keys = static_cast<int>(state.range(0));
    for (int i = 0; i < keys; ++i)
        qv::settings::SaveSetting("Drevona", "ClientOptions", "option" + std::to_string(i), std::to_string(i * 7));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            qv::settings::GetSetting("Drevona", "ClientOptions", "option" + std::to_string(i++ % keys), ""));
    }
}
// Request preparation reads about 110 options; a call must stay well under a millisecond for all of them.
BENCHMARK(BM_GetSettingFromAFullStore)->Arg(20)->Arg(120)->Arg(1000);

void BM_SaveSetting(benchmark::State& state) {
    qv::testing::TempHome home;
    int i = 0;
    for (auto _ : state) qv::settings::SaveSetting("Drevona", "clientdata", "key" + std::to_string(i++ % 50), "v");
}
BENCHMARK(BM_SaveSetting);

}  // namespace
