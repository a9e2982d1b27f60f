#pragma once
// The engine reports bad arguments through the library's error mechanism, as the library's own C functions
// do: a cv::Exception carrying the code, the message and the function's name.

#include <opencv2/core/base.hpp>

#include <string>

[[noreturn]] inline void ReportHaarError(int code, const char* function, const std::string& message)
{
    cv::error(code, message, function, __FILE__, __LINE__);
}
