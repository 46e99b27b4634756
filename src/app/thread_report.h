#pragma once
#include <string_view>

namespace core {

// Called inside a catch-all handler of a thread body: turns the exception in flight
// into the error line and, for a program or resource failure, into exit code 5.
// A user error is shown and the program goes on. Never throws.
void lf_reportThreadException(std::string_view threadName) noexcept;

// The same for a thread whose run has already been replaced by the next one: the exception
// is only logged, so that it ends nothing of the next run. Never throws.
void lf_logExceptionOfEndedRun(std::string_view threadName) noexcept;

}  // namespace core
