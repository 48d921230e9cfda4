// Cancellation of asynchronous work: a source hands out tokens; cancelling the source is seen by
// every token taken from it. A default token is never cancelled.
//   eng::CancellationSource cts;   api.GetTopPlayersAsync(100, cts.token());   cts.cancel();
#pragma once

#include <memory>

namespace eng {

class CancellationToken {
public:
    CancellationToken() = default;
    bool isCancellationRequested() const { return flag_ && *flag_; }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<const bool> flag_;
};

class CancellationSource {
public:
    CancellationToken token() const { return CancellationToken(flag_); }
    void cancel() { *flag_ = true; }
    bool isCancellationRequested() const { return *flag_; }

private:
    std::shared_ptr<bool> flag_ = std::make_shared<bool>(false);
};

}  // namespace eng
