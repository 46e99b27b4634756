/*
 * A ticket copies the global run number; gf_endCurrentRun increments it, so earlier tickets no
 * longer match and count as replaced.
 */
#include "app/run_ticket.h"

#include <atomic>

#include "core/run_flags.h"

namespace core {

namespace {

std::atomic<std::uint32_t> g_runNumber{0};

}  // namespace

RunTicket::RunTicket() : number_(g_runNumber.load()) {}

bool RunTicket::over() const { return gf_runEnding() || replaced(); }

bool RunTicket::replaced() const { return number_ != g_runNumber.load(); }

void gf_endCurrentRun() { g_runNumber.fetch_add(1); }

}  // namespace core
