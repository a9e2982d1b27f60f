#pragma once
// The one patience of every test's waits.

#include <chrono>
#include <future>

namespace mlt::test {

// How long a wait for what is bound to happen may last, in milliseconds: enough for a loaded machine of two slow
// cores and for the thread sanitizer. Only a failing test waits it out.
constexpr int kWaitPatience = 60000;

// Whether the future's work ends within the patience.
template <typename Future>
bool EndsWithinPatience(Future& future)
{
    return future.wait_for(std::chrono::milliseconds(kWaitPatience)) == std::future_status::ready;
}

} // namespace mlt::test
