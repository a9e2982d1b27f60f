#pragma once
// libjpeg reports errors by calling error_exit, which must not return: ours jumps back to the setjmp of the
// function that runs the codec. That function keeps no object with a destructor of its own; everything that
// needs cleaning up lives in a session object of its caller, so the jump skips no destructor.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorManager {
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
};

inline void JumpOnJpegError(j_common_ptr codec)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(codec->err)->jump, 1);
}

inline void StayQuietOnJpegMessage(j_common_ptr) {}

inline void InstallJpegErrorManager(JpegErrorManager& manager)
{
    jpeg_std_error(&manager.base);
    manager.base.error_exit = JumpOnJpegError;
    manager.base.output_message = StayQuietOnJpegMessage;
}
