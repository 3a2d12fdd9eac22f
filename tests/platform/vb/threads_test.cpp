// The module on several threads at once: converters and collators are per thread, and so is the
// random sequence, so every thread sees the same answers it would see alone.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/vb/cp950.h"
#include "platform/vb/numbers.h"
#include "platform/vb/text.h"

namespace qv::vb {
namespace {

TEST(Threads, EachThreadConvertsComparesAndDrawsOnItsOwn) {
    const std::string text = "許功蓋 台積電 2330";
    const std::string bytes = ToCp950(text);
    const float first_draw = [] {
        float value = 0;
        std::thread([&] { value = Rnd(); }).join();
        return value;
    }();
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            if (Rnd() != first_draw) ++failures[t];  // a new thread starts the sequence afresh
            for (int i = 0; i < 2000; ++i) {
                if (ToCp950(text) != bytes || FromCp950(bytes) != text) ++failures[t];
                if (StrComp("ａbc", "ABC", CompareMode::Text) != 0) ++failures[t];
                if (StrComp("一", "二", CompareMode::Text) != -1) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (std::size_t t = 0; t < failures.size(); ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace qv::vb
