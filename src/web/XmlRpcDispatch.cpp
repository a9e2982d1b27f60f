#include "XmlRpcDispatch.h"

#include "XmlRpcLog.h"
#include "XmlRpcSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace XmlRpc {

namespace {

// The events a source gets for what the wait reported. A failed socket whose source watches for errors gets
// only the error event (a connect that failed is no writable socket); a hang-up or error that the source did
// not ask about still reaches it through its read or write handler, which then meets the failure.
unsigned EventsFor(unsigned mask, unsigned ready)
{
    if ((mask & XmlRpcDispatch::EventError) && (ready & SocketFailed))
        return XmlRpcDispatch::EventError;
    const unsigned transfer = XmlRpcDispatch::EventReadable | XmlRpcDispatch::EventWritable;
    const unsigned events = ready & mask & transfer;
    return events != 0 || ready == 0 ? events : mask & transfer;
}

} // namespace

void XmlRpcDispatch::watch(XmlRpcSource* source, unsigned eventMask)
{
    _watchList.push_back({source, eventMask, _nextId++});
}

void XmlRpcDispatch::unwatch(XmlRpcSource* source)
{
    const auto found = std::find_if(
        _watchList.begin(), _watchList.end(), [source](const Entry& entry) { return entry.source == source; });
    if (found != _watchList.end())
        _watchList.erase(found);
}

void XmlRpcDispatch::stop()
{
    _deadline = 0.0;
}

double XmlRpcDispatch::now()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()) / 1000.0;
}

std::list<XmlRpcDispatch::Entry>::iterator XmlRpcDispatch::findEntry(std::uint64_t id)
{
    return std::find_if(_watchList.begin(), _watchList.end(), [id](const Entry& entry) { return entry.id == id; });
}

bool XmlRpcDispatch::waitForEvents(std::vector<SocketWaitItem>& items)
{
    double limit = _idleTimeout;
    if (_deadline >= 0.0) {
        const double left = std::max(0.0, _deadline - now());
        limit = limit < 0.0 ? left : std::min(limit, left);
    }
    const int milliseconds = limit < 0.0 ? -1 : static_cast<int>(std::ceil(limit * 1000.0));
    switch (WaitForSockets(items, milliseconds, &_interrupt)) {
    case SocketWaitResult::Ready:
        return true;
    case SocketWaitResult::Interrupted:
        XmlRpcLog(1, "XmlRpcDispatch::work: interrupted.");
        return false;
    case SocketWaitResult::TimedOut:
        if (_deadline >= 0.0 && now() >= _deadline)
            return false;
        XmlRpcError("Error in XmlRpcDispatch::work: no activity for %g seconds.", _idleTimeout);
        return false;
    case SocketWaitResult::Failed:
        break;
    }
    XmlRpcError("Error in XmlRpcDispatch::work: error in select (%d).", -1);
    return false;
}

void XmlRpcDispatch::work(double timeLimit)
{
    _deadline = timeLimit < 0.0 ? -1.0 : now() + timeLimit;
    std::vector<SocketWaitItem> items;
    std::vector<std::uint64_t> ids;
    while (!_watchList.empty()) {
        items.clear();
        ids.clear();
        for (const Entry& entry : _watchList) {
            if (entry.mask == 0)
                continue;
            items.push_back({entry.source->socket(), entry.mask & (EventReadable | EventWritable), 0});
            ids.push_back(entry.id);
        }
        if (items.empty() || !waitForEvents(items))
            return;

        for (std::size_t i = 0; i < items.size(); ++i) {
            auto entry = findEntry(ids[i]);
            if (entry == _watchList.end())
                continue;
            XmlRpcSource* source = entry->source;
            const unsigned events = EventsFor(entry->mask, items[i].ready);
            if (events == 0)
                continue;
            unsigned newMask = ~0u;
            for (const unsigned event : {EventReadable, EventWritable, EventError}) {
                if (events & event)
                    newMask &= source->handleEvent(event);
            }
            // The handler may have removed its entry, and may have added a new one that waits for the next pass.
            entry = findEntry(ids[i]);
            if (entry == _watchList.end())
                continue;
            if (newMask == 0)
                _watchList.erase(entry);
            else
                entry->mask = newMask;
        }

        if (_deadline >= 0.0 && now() > _deadline)
            return;
    }
}

} // namespace XmlRpc
