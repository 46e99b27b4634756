#pragma once
// Which run a thread works for. A restart ends the current run's number just before it
// reopens the exit flags for the next run. A thread of the old run that was held up
// meanwhile (a slow login, a long tick) would see the flags clear again and carry on
// beside the next run; its ticket tells it that its run is over.
#include <cstdint>

namespace core {

class RunTicket {
public:
    // A ticket for the run under way now.
    RunTicket();
    // An exit or a stop is under way, or the ticket's run has already ended.
    bool over() const;
    // The next run has begun; what goes wrong in a thread of this one now must not
    // touch it: no error line, no exit request.
    bool replaced() const;

private:
    std::uint32_t number_;
};

// Ends the current run: every ticket taken so far is over. Called by FinalExit before it
// reopens the exit flags for the next run.
void gf_endCurrentRun();

}  // namespace core
