#pragma once
// The simulator's second, as the simulator link reports it (once per simulator second of a
// running flight). The main loop takes it from g_simSecondFlag and counts the status line's
// seconds with it. Before the main loop runs (the start-up: the wait for the user aircraft, the
// login, the first answers) and after it ended (the exit), nothing would count them: a warning
// shown then would stay held, and the line of work waiting behind it ("Logging in to the traffic
// service ...") never shown, for as long as the start-up takes. Then the second is counted here.

namespace core {

// Raises g_simSecondFlag; while no main loop runs, counts the status line's second too.
void gf_raiseSimSecond();

// The main loop counts the status line's seconds for its lifetime (the link no longer does).
class MainLoopCountsSeconds {
public:
    MainLoopCountsSeconds();
    ~MainLoopCountsSeconds();
    MainLoopCountsSeconds(const MainLoopCountsSeconds&) = delete;
    MainLoopCountsSeconds& operator=(const MainLoopCountsSeconds&) = delete;
};

}  // namespace core
