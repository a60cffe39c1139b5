// A map from connection id to a value, for the per-datagram lookups of the relay's hot path: an
// open-addressed table of ids (small enough to stay in cache) over the values kept side by side,
// so a lookup costs about one cache miss where a node-based map costs three.
// A reference it hands out holds until the next insert or erase. Depends on transport.h.
#pragma once

#include "rooms/transport.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kestrune::rooms {

template <class T>
class ConnectionMap {
public:
    // The value of `id`, or null.
    T* Find(ConnectionId id) {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = Home(id);; i = (i + 1) & Mask()) {
            const Slot& s = slots_[i];
            if (s.index == kEmpty) return nullptr;
            if (s.id == id) return &values_[s.index];
        }
    }

    const T* Find(ConnectionId id) const { return const_cast<ConnectionMap*>(this)->Find(id); }

    // The value of `id`, made (value-initialised) when there is none.
    T& operator[](ConnectionId id) {
        if (T* found = Find(id)) return *found;
        if ((values_.size() + 1) * 2 > slots_.size()) Grow();
        Place(id, static_cast<std::uint32_t>(values_.size()));
        values_.emplace_back();
        ids_.push_back(id);
        return values_.back();
    }

    void Erase(ConnectionId id) {
        if (slots_.empty()) return;
        std::size_t i = Home(id);
        while (slots_[i].index != kEmpty && slots_[i].id != id) i = (i + 1) & Mask();
        if (slots_[i].index == kEmpty) return;
        std::uint32_t index = slots_[i].index;
        Vacate(i);
        // The last value moves into the hole, and its slot is told.
        std::size_t last = values_.size() - 1;
        if (index != last) {
            values_[index] = std::move(values_[last]);
            ids_[index] = ids_[last];
            std::size_t j = Home(ids_[index]);
            while (slots_[j].id != ids_[index] || slots_[j].index == kEmpty) j = (j + 1) & Mask();
            slots_[j].index = index;
        }
        values_.pop_back();
        ids_.pop_back();
    }

    std::size_t Size() const { return values_.size(); }

    // Calls `f(id, value)` for each, in no particular order; `f` must not insert or erase.
    template <class F>
    void ForEach(F&& f) const {
        for (std::size_t i = 0; i < values_.size(); ++i) f(ids_[i], values_[i]);
    }

private:
    static constexpr std::uint32_t kEmpty = ~0u;
    struct Slot {
        ConnectionId id = 0;
        std::uint32_t index = kEmpty;  // into values_
    };

    std::size_t Mask() const { return slots_.size() - 1; }
    std::size_t Home(ConnectionId id) const {
        // Fibonacci hashing: ids that differ only in their high bits spread too.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> 32) & Mask();
    }

    void Place(ConnectionId id, std::uint32_t index) {
        std::size_t i = Home(id);
        while (slots_[i].index != kEmpty) i = (i + 1) & Mask();
        slots_[i] = {id, index};
    }

    // Empties slot `i` and shifts back the entries after it that would no longer be found.
    void Vacate(std::size_t i) {
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & Mask(); slots_[j].index != kEmpty; j = (j + 1) & Mask()) {
            std::size_t home = Home(slots_[j].id);
            // Movable into the hole when its home is not in (hole, j], cyclically.
            bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (stays) continue;
            slots_[hole] = slots_[j];
            hole = j;
        }
        slots_[hole] = Slot{};
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.index != kEmpty) Place(s.id, s.index);
    }

    std::vector<Slot> slots_;  // a power of two, at most half full
    std::vector<T> values_;
    std::vector<ConnectionId> ids_;  // whose each value is
};

}  // namespace kestrune::rooms
