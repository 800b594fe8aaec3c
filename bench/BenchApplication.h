#pragma once

// The application that the benchmarks of widgets and pictures need: made by
// the first of them that runs, offscreen unless a platform is named.
#include <QApplication>

#include <memory>

namespace harkwell::bench {

struct Application {
    Application()
    {
        if (QApplication::instance() != nullptr) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "harkwell_bench";
        static char* argv[] = {name, nullptr};
        owned = std::make_unique<QApplication>(argc, argv);
    }
    std::unique_ptr<QApplication> owned;
};

}  // namespace harkwell::bench
