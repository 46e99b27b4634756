#pragma once
// Every thread owns one 32-bit Mersenne Twister, created on first use and seeded once
// from the random device. The livery pick, the similar-type shuffles and the randomised
// values draw from the calling thread's engine; tests reseed it to get repeatable picks.
#include <random>

namespace core {

std::mt19937& gf_threadRandomEngine();

// value plus or minus value * percent / 100: plus when the engine's next output is even,
// minus when odd. A percent of 0 or less returns the value unchanged without drawing.
double gf_randomizePercent(double value, double percent);

}  // namespace core
