// The test of scratch-table names (see scratch_names.h).
#include "platform/tsql/scratch_names.h"

#include <atomic>

namespace qv::tsql {
namespace {

std::atomic<ScratchNameTest>& Test() {
    static std::atomic<ScratchNameTest> test{nullptr};
    return test;
}

}  // namespace

void SetScratchNameTest(ScratchNameTest test) {
    Test().store(test, std::memory_order_release);
}

ScratchNameTest ScratchNames() {
    return Test().load(std::memory_order_acquire);
}

}  // namespace qv::tsql
