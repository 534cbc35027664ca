#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace stream {

/// An allocator whose vectors leave new elements uninitialised: the streaming's buffers are
/// written before they are read, and the pages of a buffer's room that are never written are
/// never touched (each first touch of a page costs more than the conversion of its bytes).
template <class T> struct Uninitialised : std::allocator<T> {
    Uninitialised() = default;
    template <class U> Uninitialised(const Uninitialised<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <class T> using Buffer = std::vector<T, Uninitialised<T>>;

} // namespace stream
