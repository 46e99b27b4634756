#pragma once
// Which run a thread works for. Every exit ends the current run's number before it does
// anything else, and a restart then reopens the exit flags for the next run. A thread of
// the old run that was held up meanwhile (a slow login, a long tick) would see the flags
// clear again and carry on beside the next run; its ticket tells it that its run is over.
#include <cstdint>

namespace core {

class RunTicket {
public:
    // A ticket for the run under way now.
    RunTicket();
    // An exit or a stop is under way, or the ticket's run has already ended.
    bool over() const;
    // The ticket's run has ended (an exit began); what goes wrong in a thread of it now
    // must not touch the next run: no error line, no exit request.
    bool replaced() const;

private:
    std::uint32_t number_;
};

// Ends the current run: every ticket taken so far is over. Called by FinalExit first.
void gf_endCurrentRun();

}  // namespace core
