#pragma once
// g_stands: the stands of the park airport. The thread that runs the traffic tick owns the
// list: it fills, changes and empties it and reads it without a lock. Other threads only
// ask for the stand at a position (gf_nearestStandName), which reads the stands' ids and
// positions under the list's shared lock; every change of the list's length takes the
// lock exclusively and moves the list to a new generation, which drops the nearest-stand
// answer cached for the old one.
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "airports/stand.h"
#include "platform/os/shared_mutex.h"

namespace airports {

class StandList {
public:
    using iterator = std::vector<Stand>::iterator;
    using const_iterator = std::vector<Stand>::const_iterator;

    // ---- Owner thread: reading and changing stands in place (no lock) ----
    std::size_t size() const { return stands_.size(); }
    bool empty() const { return stands_.empty(); }
    Stand& operator[](std::size_t i) { return stands_[i]; }
    const Stand& operator[](std::size_t i) const { return stands_[i]; }
    Stand& at(std::size_t i) { return stands_.at(i); }
    const Stand& at(std::size_t i) const { return stands_.at(i); }
    Stand& front() { return stands_.front(); }
    Stand& back() { return stands_.back(); }
    iterator begin() { return stands_.begin(); }
    iterator end() { return stands_.end(); }
    const_iterator begin() const { return stands_.begin(); }
    const_iterator end() const { return stands_.end(); }

    // ---- Owner thread: changes of the list (exclusive lock) ----
    void push_back(Stand stand);
    template <typename... Args>
    Stand& emplace_back(Args&&... args) {
        std::unique_lock lock(mutex_);
        ++generation_;
        return stands_.emplace_back(std::forward<Args>(args)...);
    }
    iterator erase(const_iterator position);
    void clear();
    void reserve(std::size_t count);
    void shrink_to_fit();
    // Replaces the whole list at once (a list built aside, e.g. while loading).
    void assign(std::vector<Stand> stands);

    // ---- Any thread ----
    // Calls read(const std::vector<Stand>&, generation) under the shared lock; it may read
    // the stands' ids and positions.
    template <typename Read>
    auto read(Read&& read) const {
        std::shared_lock lock(mutex_);
        return read(static_cast<const std::vector<Stand>&>(stands_), generation_);
    }
    // Changes with every change of the list's length or content as a whole.
    std::uint64_t generation() const {
        std::shared_lock lock(mutex_);
        return generation_;
    }

private:
    mutable platform::SharedMutex mutex_;
    std::vector<Stand> stands_;
    std::uint64_t generation_ = 0;
};

extern StandList g_stands;

}  // namespace airports
