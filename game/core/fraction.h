#pragma once
// A part out of a total: targets completed out of targets, health out of maximum health.

namespace tf {

template <class T>
struct Fraction {
    T Part{};
    T Total{};
    Fraction() = default;
    Fraction(T part, T total) : Part(part), Total(total) {}
    friend bool operator==(const Fraction&, const Fraction&) = default;
};

}  // namespace tf
