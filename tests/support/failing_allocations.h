// SPDX-License-Identifier: Apache-2.0
// Replaces the test program's operator new so that allocations fail on demand, as when
// memory is exhausted: all of them while failAll is set, or only the failAt-th one counted
// from when count was last reset. Include it in one file of a test program.
#ifndef RTPLAN_TESTS_SUPPORT_FAILING_ALLOCATIONS_H
#define RTPLAN_TESTS_SUPPORT_FAILING_ALLOCATIONS_H

#include <cstdlib>
#include <new>

namespace rtplan::test_support {

struct FailingAllocations {
    bool failAll = false;
    unsigned long failAt = 0;  // 0: no single allocation fails
    unsigned long count = 0;   // allocations counted while failAt is set
};

inline FailingAllocations gAllocations;

}  // namespace rtplan::test_support

// Kept out of line: the allocation pairs are then visible to the compiler only as
// operator new / operator delete, which match.
[[gnu::noinline]] void* operator new(std::size_t size) {
    rtplan::test_support::FailingAllocations& a = rtplan::test_support::gAllocations;
    if (a.failAll || (a.failAt != 0 && ++a.count == a.failAt)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#endif  // RTPLAN_TESTS_SUPPORT_FAILING_ALLOCATIONS_H
