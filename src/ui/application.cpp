#include "ui/application.h"

#include "core/log.h"

namespace ui {

int gf_runProgram() {
    core::gf_openLog("MSFS 2020");
    return 0;
}

}  // namespace ui
