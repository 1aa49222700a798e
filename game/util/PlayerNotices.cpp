/*
 * Keeps pending text keys in one process-wide queue, where Post skips a key still waiting and Take
 * hands over the whole list.
 */
#include "game/util/PlayerNotices.h"

#include <algorithm>
#include <utility>

namespace drift {

namespace {
std::vector<std::string>& Queue() {
    static std::vector<std::string> q;
    return q;
}
} // namespace

void PlayerNotices::Post(const std::string& textKey) {
    if (!Pending(textKey)) Queue().push_back(textKey);
}

// Once taken, a key is no longer pending and can be posted again.
std::vector<std::string> PlayerNotices::Take() { return std::exchange(Queue(), {}); }

bool PlayerNotices::Pending(const std::string& textKey) {
    const auto& q = Queue();
    return std::find(q.begin(), q.end(), textKey) != q.end();
}

bool PlayerNotices::Any() { return !Queue().empty(); }

void PlayerNotices::ResetForTests() { Queue().clear(); }

} // namespace drift
