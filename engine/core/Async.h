// The result of an operation that finishes in a later frame: pending, then either a value or
// cancelled. Copies share one state; continuations run once, on the thread that finishes it (the
// game thread), or at once when added to a finished result.
//   eng::Async<TopResponse> r = api.GetTopPlayersAsync(100, ct);
//   r.then([](const eng::Async<TopResponse>& done) { if (!done.cancelled()) show(done.value()); });
//   co_await eng::WaitUntil{[r] { return r.finished(); }};
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace eng {

template <class T>
class Async {
public:
    Async() : s_(std::make_shared<State>()) {}

    bool finished() const { return s_->value.has_value() || s_->cancelled; }
    bool cancelled() const { return s_->cancelled; }
    bool hasValue() const { return s_->value.has_value(); }
    // The value; only when hasValue().
    const T& value() const { return *s_->value; }

    void then(std::function<void(const Async&)> f) const {
        if (finished())
            f(*this);
        else
            s_->continuations.push_back(std::move(f));
    }

    // --- producer side; the first of these wins, later calls are ignored ---
    void complete(T v) const {
        if (finished()) return;
        s_->value = std::move(v);
        runContinuations();
    }
    void cancel() const {
        if (finished()) return;
        s_->cancelled = true;
        runContinuations();
    }

private:
    struct State {
        std::optional<T> value;
        bool cancelled = false;
        std::vector<std::function<void(const Async&)>> continuations;
    };
    void runContinuations() const {
        auto list = std::move(s_->continuations);
        s_->continuations.clear();
        for (auto& f : list) f(*this);
    }
    std::shared_ptr<State> s_;
};

}  // namespace eng
