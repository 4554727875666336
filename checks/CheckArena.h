// The containers of the key list's check, kept in one arena over a caller's buffer where the
// standard library has memory resources; elsewhere (libc++ 13, as WebAssembly builds have it)
// the same containers on the default allocator, which the check's answers do not depend on.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <vector>

#if __has_include(<memory_resource>)
#include <memory_resource>
#define ENVELOPE_CHECKS_HAVE_ARENA 1
#endif

namespace checks {

#if defined(ENVELOPE_CHECKS_HAVE_ARENA)
using Arena = std::pmr::monotonic_buffer_resource;
template <class T>
using Set = std::pmr::set<T>;
template <class K, class V>
using Map = std::pmr::map<K, V>;
template <class T>
using Vector = std::pmr::vector<T>;
#else
// Takes the buffer and leaves it unused.
struct Arena {
    Arena(void* /*buffer*/, std::size_t /*size*/) {}
};
// The default allocator, made from an arena as a polymorphic allocator is.
template <class T>
struct ArenaAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = ArenaAllocator<U>;
    };
    ArenaAllocator() = default;
    ArenaAllocator(Arena* /*arena*/) {}  // NOLINT(google-explicit-constructor): converts as std::pmr's does
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& /*other*/) {}  // NOLINT(google-explicit-constructor)
    friend bool operator==(const ArenaAllocator&, const ArenaAllocator&) { return true; }
    friend bool operator!=(const ArenaAllocator&, const ArenaAllocator&) { return false; }
};
template <class T>
using Set = std::set<T, std::less<T>, ArenaAllocator<T>>;
template <class K, class V>
using Map = std::map<K, V, std::less<K>, ArenaAllocator<std::pair<const K, V>>>;
template <class T>
using Vector = std::vector<T, ArenaAllocator<T>>;
#endif

}  // namespace checks
