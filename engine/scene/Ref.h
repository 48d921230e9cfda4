// Weak references to scene objects and behaviours: they read as absent once the target is destroyed.
// Copying a Ref while a clone is being made records it, so that a clone's references to parts of the
// cloned hierarchy are pointed at the clone's own parts afterwards.
#pragma once

#include <cstdint>
#include <memory>

namespace eng {

class Tracked;

struct LifeToken {
    Tracked* ptr = nullptr;  // nulled when the target is destroyed
};

// Base of everything a Ref can point at.
class Tracked {
public:
    Tracked() : token_(std::make_shared<LifeToken>(LifeToken{this})), id_(nextId()) {}
    Tracked(const Tracked&) : token_(std::make_shared<LifeToken>(LifeToken{this})), id_(nextId()) {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() { token_->ptr = nullptr; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
    // Unique, increasing in creation order.
    uint64_t instanceId() const { return id_; }

private:
    static uint64_t nextId() {
        static uint64_t n = 0;
        return ++n;
    }
    std::shared_ptr<LifeToken> token_;
    uint64_t id_;
};

class RefBase;

// Active while a hierarchy is cloned; maps source targets to the clone's targets.
class CloneContext {
public:
    static CloneContext* current;
    virtual ~CloneContext() = default;
    virtual void track(RefBase* ref) = 0;
};

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Tracked* p) : token_(p ? p->lifeToken() : nullptr) {}
    RefBase(const RefBase& o) : token_(o.token_) {
        if (CloneContext::current && token_) CloneContext::current->track(this);
    }
    RefBase& operator=(const RefBase& o) {
        token_ = o.token_;
        return *this;
    }
    RefBase(RefBase&&) noexcept = default;
    RefBase& operator=(RefBase&&) noexcept = default;
    Tracked* rawTarget() const { return token_ ? token_->ptr : nullptr; }
    void retarget(const std::shared_ptr<LifeToken>& t) { token_ = t; }
    const std::shared_ptr<LifeToken>& token() const { return token_; }

protected:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : RefBase(o) {}

    T* get() const {
        Tracked* t = rawTarget();
        return t ? static_cast<T*>(t) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    void reset() { token_.reset(); }
};

}  // namespace eng
