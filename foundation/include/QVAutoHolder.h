// The move-only owner that every holder of the engine and its tests builds
// on (C++ only, outside foundation.h): it keeps one resource, gives it back
// when it goes out of scope, and hands it on by move, never by copy, so each
// resource has one owner and a failure path can simply return.
//
// A holder is this template over a policy, a struct that says what is held
// and how it is given back:
//
//     struct Policy {
//         using Held = ...;                      // a pointer, or a small struct
//         static Held Empty();                   // what an empty holder keeps
//         static void Release(Held& x_held);     // gives back a non-empty one
//     };
//
// Release is inline in every policy, so a holder costs what the hand release
// it replaces costs. The holders add their own ways in and out (a retained
// copy, the out-parameter slot, the arrow) over the shared Get, Take and
// Reset.
#pragma once

#include <type_traits>

template<typename Policy> class QVAutoHolder {
public:
    using Held = typename Policy::Held;
    // Pointers are lent by value, records by reference.
    using Lent = std::conditional_t<std::is_pointer_v<Held>, Held, const Held&>;

    // An empty holder.
    QVAutoHolder() = default;
    // Adopts a resource (or the empty one).
    explicit QVAutoHolder(const Held& adopted)
        : m_held(adopted)
    {
    }

    ~QVAutoHolder() { Policy::Release(m_held); }

    QVAutoHolder(const QVAutoHolder&) = delete;
    QVAutoHolder& operator=(const QVAutoHolder&) = delete;

    QVAutoHolder(QVAutoHolder&& other) noexcept
        : m_held(other.Take())
    {
    }
    QVAutoHolder& operator=(QVAutoHolder&& other) noexcept
    {
        if (this != &other) Reset(other.Take());
        return *this;
    }

    // Lends the resource: the holder keeps it.
    Lent Get() const { return m_held; }

    // Hands the resource to the caller and leaves the holder empty.
    [[nodiscard]] Held Take()
    {
        Held held = m_held;
        m_held = Policy::Empty();
        return held;
    }

    // Gives back the held resource and adopts another (or none). The new one
    // is in place before the old one goes, so a release that reaches back
    // into the holder finds it consistent.
    void Reset(const Held& adopted = Policy::Empty())
    {
        Held old = m_held;
        m_held = adopted;
        Policy::Release(old);
    }

protected:
    // The slot an out-parameter writes a new resource into: the held one is
    // given back first, so the slot starts empty.
    Held& EmptySlot()
    {
        Reset();
        return m_held;
    }
    // The resource itself, for an in-out parameter.
    Held& Slot() { return m_held; }

private:
    Held m_held = Policy::Empty();
};
