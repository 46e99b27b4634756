/*
 * Gives each thread its own generator, so drawing needs no lock, and spends one draw on choosing a
 * sign.
 */
#include "core/thread_random.h"

namespace core {

std::mt19937& gf_threadRandomEngine() {
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

double gf_randomizePercent(double value, double percent) {
    if (percent <= 0.0) return value;
    const double change = value * percent / 100.0;
    return (gf_threadRandomEngine()() % 2 == 0) ? value + change : value - change;
}

}  // namespace core
