// The global allocation functions of the allocation tests: they count their calls while a
// window is open, and can be made to fail one chosen call. On ELF platforms they replace the
// allocation of every library in the process; a Windows DLL keeps its own (the C++ runtime
// DLL's), so there they see the envelope's allocations, which the test program links in, but
// not those inside the host core's DLL (the key list's growth, the saver's blocks).
#pragma once

// Counts the allocations made while it lives.
class AllocationWindow {
public:
    AllocationWindow();
    ~AllocationWindow();
    AllocationWindow(const AllocationWindow&) = delete;
    AllocationWindow& operator=(const AllocationWindow&) = delete;
    long Count() const;
};

// While it lives, the allocation `nth` calls from its construction on (1: the next) fails once:
// it throws std::bad_alloc, or answers null where it may not throw.
class FailingAllocation {
public:
    explicit FailingAllocation(long nth);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    // Whether the chosen allocation came and failed.
    bool Failed() const;
};
