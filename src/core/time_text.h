#pragma once
// Text forms of UTC times. All are cut by character position from the time text
// "Www Mmm dd hh:mm:ss yyyy" (24 characters; the day of the month is blank-padded:
// "Sat Dec  5 09:03:07 2026").
#include <ctime>
#include <string>

namespace core {

// UTC time as "Www Mmm dd hh:mm:ss yyyy" (the C library's asctime form, without the newline).
std::string gf_timeText(std::time_t secondsSince1970);

// "hh:mm:ss" of the wall clock (core/clock.h).
std::string gf_nowText();

// Today's UTC date as "Mmm dd, yyyy" (day blank-padded): the date of the data files' header.
std::string gf_dateText();

// Hours as "2" when whole, else with one decimal: "1.5".
std::string gf_hoursText(float hours);

// Today's date as month in capitals, day and year joined: "DEC122026" (" 5" for the 5th).
// The daily data-check marker is this text scrambled with the registration-code routine.
std::string gf_plainDateStamp();

}  // namespace core
