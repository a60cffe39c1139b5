// Timed sequences: C++20 coroutines owned by a Behaviour and resumed once per frame by the World.
//   Sequence Fade(float time) { while (...) { ...; co_await NextFrame{}; } co_await WaitSeconds{1}; }
// A started sequence runs to its first suspension at once. A sequence may await another sequence,
// which then runs inside it. Waits use scaled time, so a time scale of 0 holds them.
#pragma once

#include <coroutine>
#include <utility>

namespace kestrune {

struct NextFrame {};
struct WaitSeconds {
    float seconds = 0;
};
struct WaitRealtimeSeconds {  // unscaled: for screens that stay live while the game is paused
    float seconds = 0;
};

class Sequence {
public:
    struct promise_type;
    struct ChildAwaiter;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, Frame, Seconds, RealSeconds };

    struct promise_type {
        // The outermost sequence of a chain; it tracks what the chain is waiting for.
        promise_type* root = this;
        Handle parent;
        Handle current;  // root only: the innermost suspended frame
        Wait wait = Wait::None;
        double remaining = 0;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                Handle parent = h.promise().parent;
                if (parent) return parent;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct WaitAwaiter {
            promise_type* self;
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle h) noexcept { self->root->current = h; }
            void await_resume() noexcept {}
        };
        WaitAwaiter await_transform(NextFrame) {
            root->wait = Wait::Frame;
            return {this};
        }
        WaitAwaiter await_transform(WaitSeconds w) {
            root->wait = Wait::Seconds;
            root->remaining = w.seconds;
            return {this};
        }
        WaitAwaiter await_transform(WaitRealtimeSeconds w) {
            root->wait = Wait::RealSeconds;
            root->remaining = w.seconds;
            return {this};
        }
        ChildAwaiter await_transform(Sequence&& child);
    };

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Done() const { return !handle_ || handle_.done(); }

    // Driven by the World: run to the first suspension.
    void Begin();
    // Driven by the World once per frame: advance the chain's wait and resume when it is over.
    void Advance(float scaledDelta, float unscaledDelta);

private:
    explicit Sequence(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    void ResumeCurrent();
    Handle handle_;
};

// Awaiting another sequence runs it inside this one, at once, up to its first suspension.
struct Sequence::ChildAwaiter {
    Sequence child;
    promise_type* self;
    bool await_ready() noexcept { return !child.handle_ || child.handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle h) noexcept {
        promise_type& c = child.handle_.promise();
        c.parent = h;
        c.root = self->root;
        return child.handle_;
    }
    void await_resume() noexcept {}
};

inline Sequence::ChildAwaiter Sequence::promise_type::await_transform(Sequence&& child) {
    return {std::move(child), this};
}

}  // namespace kestrune
