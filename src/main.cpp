/*
 * Hands the whole run to ui::gf_runProgram and returns its result as the exit code.
 */
#include "ui/application.h"

int main() { return ui::gf_runProgram(); }
