// The pool that expression nodes are allocated from. Each thread keeps its own free blocks, so no
// lock is needed; a block freed on another thread simply joins that thread's pool.
#include "platform/tsql/ast.h"

#include <cstdlib>
#include <new>

namespace qv::tsql {
namespace {

struct FreeBlock {
    FreeBlock* next;
};

// Free blocks kept for reuse, up to a bound so that one huge batch does not pin its memory.
struct ExprPool {
    FreeBlock* head = nullptr;
    std::size_t count = 0;
    static constexpr std::size_t kKeep = 4096;

    ~ExprPool() {
        while (head) {
            FreeBlock* next = head->next;
            ::operator delete(head);
            head = next;
        }
    }
};

ExprPool& Pool() {
    thread_local ExprPool pool;
    return pool;
}

// Under AddressSanitizer every node goes straight to the heap, so use after free stays visible.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* Expr::operator new(std::size_t size) {
    if (!kPooled) return ::operator new(size);
    ExprPool& pool = Pool();
    if (size == sizeof(Expr) && pool.head) {
        FreeBlock* block = pool.head;
        pool.head = block->next;
        --pool.count;
        return block;
    }
    return ::operator new(size);
}

void Expr::operator delete(void* block, std::size_t size) noexcept {
    if (!kPooled) return ::operator delete(block);
    ExprPool& pool = Pool();
    if (size == sizeof(Expr) && pool.count < ExprPool::kKeep) {
        auto* free_block = static_cast<FreeBlock*>(block);
        free_block->next = pool.head;
        pool.head = free_block;
        ++pool.count;
        return;
    }
    ::operator delete(block);
}

}  // namespace qv::tsql
