// EventHandlers<Args...>: the list of handlers behind a UI event (a button's click, a slider's
// change, an element's pointer-down / pointer-up). Handlers run in the order they were added.
// Header only; depends on the standard library.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace kestrune {

template <class... Args>
class EventHandlers {
public:
    using Handler = std::function<void(Args...)>;

    void AddListener(Handler handler) {
        if (handler) handlers_.push_back(std::move(handler));
    }
    void RemoveAllListeners() { handlers_.clear(); }
    // Runs every handler present when the call began: a handler may add or remove handlers
    // (a button rewiring its own click) without disturbing this round.
    void Invoke(Args... args) const {
        std::vector<Handler> round = handlers_;
        for (const Handler& h : round) h(args...);
    }
    size_t listenerCount() const { return handlers_.size(); }

private:
    std::vector<Handler> handlers_;
};

}  // namespace kestrune
