/*
 * Chooses the Qt platform through the environment and opens a single window system per process,
 * which CBenchmarkRun then owns and closes.
 */
#include "BenchWindowSystem.h"

#include "BenchmarkRun.h"
#include "WindowSystem.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

void StartBenchWindowSystem(const char* programName)
{
    // The toolkit keeps the arguments for as long as the window system lives.
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    // The static's initialiser runs once, so a later call's programName has no effect.
    [[maybe_unused]] static const bool started = [] {
        // The final 0 keeps a platform already set, such as the one from UseBenchScreen.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        CBenchmarkRun::Keep(std::make_unique<CWindowSystem>(argc, argv));
        return true;
    }();
}

void UseBenchScreen(const std::string& folder, int width, int height)
{
    const std::string config = folder + "/screen.json";
    std::ofstream(config) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": )" << width << R"(, "height": )"
                          << height << R"(, "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
}
