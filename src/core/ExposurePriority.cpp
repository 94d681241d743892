#include "ExposurePriority.h"

#include <pthread.h>
#include <sched.h>

namespace zeltran {

namespace {
// Above ordinary real-time helpers, below the kernel's own threads. The
// kernel's real-time throttling still leaves other processes 5 % of a CPU.
constexpr int ExposureRtPriority = 10;
} // namespace

ExposurePriority::ExposurePriority() {
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &m_policy, &param) != 0)
        return;
    m_priority = param.sched_priority;
    if (m_policy == SCHED_FIFO || m_policy == SCHED_RR)
        return; // already real-time: leave it as the caller set it
    sched_param rt{};
    rt.sched_priority = ExposureRtPriority;
    m_raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt) == 0;
}

ExposurePriority::~ExposurePriority() {
    if (!m_raised)
        return;
    sched_param param{};
    param.sched_priority = m_priority;
    pthread_setschedparam(pthread_self(), m_policy, &param);
}

} // namespace zeltran
