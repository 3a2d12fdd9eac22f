// Module state is one plain struct per module and per thread, reached through ThreadState<T>(). Every
// state's reset is registered under its type the first time a thread reaches it; ResetThreadState() runs
// them all, so a test starts from a fresh thread's state.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

namespace qv {

// Registers `reset` as the reset of the state `type` (process-wide; the first registration of a type
// stays).
void RegisterThreadStateReset(std::type_index type, std::function<void()> reset);

// Clears the module state of the calling thread in every module that registered.
void ResetThreadState();

// This thread's instance of the state T (made as T{} on first use); its reset puts a fresh T{} back.
template <typename T>
T& ThreadState() {
    thread_local T state = [] {
        RegisterThreadStateReset(typeid(T), [] { ThreadState<T>() = T{}; });
        return T{};
    }();
    return state;
}

// What `make(key)` gave on this thread for the last key it was asked with, made again only when `key`
// differs from that one: for work that gives the same value for the same input and is asked again with the
// same input call after call. Each call site (each `make` type) keeps its own last value; a text key given
// as a view is kept as its own copy. The reference holds until the next call from the same site.
template <typename Key, typename Make>
const auto& LastMadeFor(const Key& key, Make make) {
    using KeptKey = std::conditional_t<std::is_same_v<Key, std::string_view>, std::string, Key>;
    struct Last {
        std::optional<KeptKey> key;
        std::decay_t<std::invoke_result_t<Make&, const Key&>> value{};
    };
    Last& last = ThreadState<Last>();
    if (!last.key || !(*last.key == key)) {
        last.value = make(key);
        last.key = KeptKey(key);
    }
    return last.value;
}

}  // namespace qv
