#pragma once
// Random values. Every thread owns one Mersenne Twister, seeded once from the
// system's random device on its first use on that thread.
#include <random>

namespace core {

std::mt19937& gf_threadRandomEngine();

// value ± value * percent / 100, the sign drawn for each call (+ when the engine's next
// output is even); the value itself when percent is 0 or less.
double gf_randomizePercent(double value, double percent);

}  // namespace core
