#pragma once
// The one patience of every test's waits.

namespace mlt::test {

// How long a wait for what is bound to happen may last, in milliseconds: enough for a loaded machine of two slow
// cores and for the thread sanitizer. Only a failing test waits it out.
constexpr int kWaitPatience = 60000;

} // namespace mlt::test
