#pragma once
// The script every page of the host gets before its own: the web channel's client and mltCreateObject.

#include <QString>

namespace mlt::page_bridge {

QString PageScriptSource();

} // namespace mlt::page_bridge
