/*
 * Holds completions until the end-of-frame event reaches the frame they are due in, then runs them
 * in posting order.
 */
#include "engine/platform/GameServicesCallbackQueue.h"

#include "engine/core/Error.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

GameServicesCallbackQueue::GameServicesCallbackQueue() {
    World::Get().onEndOfFrame.Add(Delegate<void()>::Bind<&GameServicesCallbackQueue::RunDue>(this));
}

GameServicesCallbackQueue::~GameServicesCallbackQueue() {
    // The world would otherwise keep calling a destroyed queue.
    World::Get().onEndOfFrame.Remove(Delegate<void()>::Bind<&GameServicesCallbackQueue::RunDue>(this));
}

// A count below 1 is taken as 1: posted in frame 10, it is due in frame 11.
void GameServicesCallbackQueue::Post(std::function<void()> completion, int frames) {
    if (!completion) return;
    // The frame counter already counts the frame in progress, so "due" is strictly later.
    m_pending.push_back({Time::frameCount() + (frames < 1 ? 1 : frames), std::move(completion)});
}

void GameServicesCallbackQueue::RunDue() {
    if (m_pending.empty()) return;
    long now = Time::frameCount();
    std::vector<Pending> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->dueFrame <= now) {
            // Moved out before any of them runs, since a completion may call Post and grow
            // m_pending.
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) {
        try {
            p.completion();
        } catch (...) {
            // Caught one by one, so a failing completion does not stop those after it.
            LogCurrentException("Platform service callback failed: ");
        }
    }
}

} // namespace engine
