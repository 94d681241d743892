// Real-time scheduling during an exposure comes and goes with its scope.
#include "ExposurePriority.h"

#include <pthread.h>
#include <sched.h>

#include <gtest/gtest.h>

using namespace zeltran;

namespace {

// Returns the calling thread's policy and, if a priority pointer is given, stores its priority; a
// failed query leaves -1 and 0.
int policyNow(int* priority = nullptr) {
    int policy = -1;
    sched_param p{};
    pthread_getschedparam(pthread_self(), &policy, &p);
    if (priority)
        *priority = p.sched_priority;
    return policy;
}

TEST(ExposurePriorityTest, TheThreadGetsItsOwnSchedulingBackAfterTheScope) {
    int before = 0;
    const int policyBefore = policyNow(&before);
    {
        ExposurePriority scope;
        // Whether the raise happens depends on the process's permission, so both outcomes are
        // accepted.
        if (scope.raised()) {
            EXPECT_EQ(policyNow(), SCHED_FIFO);
        } else {
            EXPECT_EQ(policyNow(), policyBefore) << "without the permission nothing changes";
        }
        {
            ExposurePriority nested; // already real-time: left as it is
            // At most one of the two scopes may report having raised the thread.
            EXPECT_FALSE(scope.raised() && nested.raised());
        }
        if (scope.raised()) {
            EXPECT_EQ(policyNow(), SCHED_FIFO) << "a nested scope does not end the outer one";
        }
    }
    int after = 0;
    // Once every scope has ended, both policy and priority must match the values read before.
    EXPECT_EQ(policyNow(&after), policyBefore);
    EXPECT_EQ(after, before);
}

} // namespace
