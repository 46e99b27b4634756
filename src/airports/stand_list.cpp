/*
 * Holds the list operations that add, remove or replace stands, plus those that change its
 * capacity, each under the exclusive lock.
 */
#include "airports/stand_list.h"

namespace airports {

StandList g_stands;

void StandList::push_back(Stand stand) {
    std::unique_lock lock(mutex_);
    ++generation_;
    stands_.push_back(std::move(stand));
}

StandList::iterator StandList::erase(const_iterator position) {
    std::unique_lock lock(mutex_);
    ++generation_;
    return stands_.erase(position);
}

void StandList::clear() {
    std::unique_lock lock(mutex_);
    ++generation_;
    stands_.clear();
}

// The generation stays, since no stand changes; the lock is still needed because the stands may
// move in memory.
void StandList::reserve(std::size_t count) {
    std::unique_lock lock(mutex_);
    stands_.reserve(count);
}

void StandList::shrink_to_fit() {
    std::unique_lock lock(mutex_);
    stands_.shrink_to_fit();
}

// Raises the generation even for an equal list.
void StandList::assign(std::vector<Stand> stands) {
    std::unique_lock lock(mutex_);
    ++generation_;
    stands_ = std::move(stands);
}

}  // namespace airports
