// Multicast events: handlers run in the order added; adding or removing during a call is safe
// (a handler added during a call first runs on the next call; a removed one does not run again).
//   EventId id = gm.OnCoinsChanged.add([](int c) { ... });   gm.OnCoinsChanged.remove(id);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

using EventId = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventId add(Handler h) {
        EventId id = ++nextId_;
        handlers_.push_back({id, std::make_shared<Handler>(std::move(h))});
        return id;
    }
    EventId operator+=(Handler h) { return add(std::move(h)); }
    // Removes the handler with this id; false if it was not there.
    bool remove(EventId id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->id == id) {
                handlers_.erase(it);
                return true;
            }
        return false;
    }
    void clear() { handlers_.clear(); }
    size_t count() const { return handlers_.size(); }
    bool empty() const { return handlers_.empty(); }

    void invoke(Args... args) {
        // Snapshot so that handlers may add or remove handlers.
        auto snapshot = handlers_;
        for (auto& e : snapshot) {
            if (!contains(e.id)) continue;
            (*e.fn)(args...);
        }
    }
    void operator()(Args... args) { invoke(args...); }

private:
    bool contains(EventId id) const {
        for (auto& e : handlers_)
            if (e.id == id) return true;
        return false;
    }
    struct Entry {
        EventId id;
        std::shared_ptr<Handler> fn;
    };
    std::vector<Entry> handlers_;
    EventId nextId_ = 0;
};

}  // namespace eng
