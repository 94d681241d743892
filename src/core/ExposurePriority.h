#pragma once
// While a stimulus is on the screen the thread runs under real-time
// scheduling where the system allows it, so that no other process can push
// the removal of the stimulus late (on a busy machine a busy wait is
// otherwise preempted for milliseconds at a time). The previous scheduling
// comes back when the scope ends. Without the permission nothing changes.

namespace zeltran {

class ExposurePriority {
public:
    ExposurePriority();
    ~ExposurePriority();
    ExposurePriority(const ExposurePriority&) = delete;
    ExposurePriority& operator=(const ExposurePriority&) = delete;

    // Did the thread get real-time scheduling?
    bool raised() const { return m_raised; }

private:
    int m_policy = 0;
    int m_priority = 0;
    bool m_raised = false;
};

} // namespace zeltran
