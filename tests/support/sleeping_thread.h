#pragma once
// Test support: tells when another thread of this process sleeps in the frame loop's wait, so a
// test acts on a wait that is under way instead of sleeping a while and hoping it began.

#include <sys/types.h>

#include <chrono>

namespace tiltaim::test {

// The calling thread's kernel id, for wait_until_in_ppoll from another thread.
pid_t this_thread_id();

// Waits until thread `tid` of this process is inside the ppoll system call (the wait of
// platform/posix/descriptor_wait.cpp); false when it was not within `timeout`.
bool wait_until_in_ppoll(pid_t tid, std::chrono::milliseconds timeout);

}  // namespace tiltaim::test
