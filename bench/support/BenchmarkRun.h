#pragma once
// What a benchmark program makes once and keeps for all its benchmarks (the window system, windows, the setting
// they show), closed by the program's main once the benchmarks have run, the last kept first. Left to the
// process's exit, a window would go after the toolkit's own statics, which its teardown still needs.

#include <memory>

class CBenchmarkRun {
public:
    // Keeps the object until the benchmarks have run; gives it back.
    template <typename T>
    static T& Keep(std::unique_ptr<T> object)
    {
        T& kept = *object;
        KeepErased(std::shared_ptr<const void>(std::move(object)));
        return kept;
    }

    // The main of every benchmark program: runs the benchmarks the arguments ask for, then closes what they kept.
    static int Main(int argc, char** argv);

private:
    static void KeepErased(std::shared_ptr<const void> object);
    static void CloseKept();
};
