#pragma once
// The deadlock probes of the program's common windows: a window system of the probe's own, with the program's
// look (label font, title) made for it.

#include "DeadlockProbe.h"
#include "UiFont.h"
#include "UiTestSupport.h"

namespace mlt::test {

class PopupProbe : public DeadlockProbe {
protected:
    void SetUp() override
    {
        DeadlockProbe::SetUp();
        // The font of an earlier probe belonged to its window system.
        g_uiFont.DeleteObject();
        SetUpProgramLook();
    }
};

} // namespace mlt::test
