#pragma once
// The desktop's primary selection: the text last selected anywhere, which a middle click pastes into a text
// control. The toolkit's where the platform has one; tests put their own in place, since a window system
// without a screen has none.

#include <QString>

#include <functional>
#include <optional>

namespace mlt::gui::impl {

// The selection's text now; nullopt where there is no primary selection.
using PrimarySelection = std::function<std::optional<QString>()>;

// The selection a middle click pastes.
std::optional<QString> PrimarySelectionText();
// Puts the selection in place on the user-interface thread; the one it replaces.
PrimarySelection ReplacePrimarySelection(PrimarySelection selection);

} // namespace mlt::gui::impl
