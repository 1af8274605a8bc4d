#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ch {

template <typename Signature>
class FunctionRef;

/// A callable handed down a call without a copy: it refers to the caller's callable (which must
/// outlive it) where a std::function would copy a lambda with captures to the heap. Pass a
/// lambda straight to the call; never keep a FunctionRef past the call it was given to.
template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
  public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_invocable_r_v<R, F&, Args...>)
        // Implicit, as std::function's is, so a lambda goes straight into the call.
        FunctionRef(F&& f)
    noexcept  // NOLINT(google-explicit-constructor)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              using Callable = std::remove_reference_t<F>;
              return std::invoke(*static_cast<Callable*>(object), std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

  private:
    void* object_;
    R (*call_)(void*, Args...);
};

}  // namespace ch
