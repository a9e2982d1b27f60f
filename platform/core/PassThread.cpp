#include "PassThread.h"

#include <algorithm>
#include <memory>
#include <sched.h>
#include <system_error>
#include <thread>

namespace {

// Ample for loops and a few calls deep; the C library keeps the stacks of the eight threads of a pass for reuse.
constexpr std::size_t kPassStackBytes = std::size_t{2} << 20;

void* RunWork(void* argument)
{
    const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(argument));
    (*work)();
    return nullptr;
}

// Attributes of a thread with the pass's stack, released when the object goes.
class CPassThreadAttributes {
public:
    CPassThreadAttributes()
    {
        if (const int error = pthread_attr_init(&m_attributes); error != 0)
            throw std::system_error(error, std::generic_category(), "pthread_attr_init");
        pthread_attr_setstacksize(&m_attributes, kPassStackBytes);
    }
    CPassThreadAttributes(const CPassThreadAttributes&) = delete;
    CPassThreadAttributes& operator=(const CPassThreadAttributes&) = delete;
    ~CPassThreadAttributes() { pthread_attr_destroy(&m_attributes); }

    const pthread_attr_t* Get() const { return &m_attributes; }

private:
    pthread_attr_t m_attributes{};
};

} // namespace

CPassThread::CPassThread(std::function<void()> work)
{
    const CPassThreadAttributes attributes;
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    if (const int error = pthread_create(&m_thread, attributes.Get(), &RunWork, owned.get()); error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_create");
    static_cast<void>(owned.release()); // the thread owns its work now
}

CPassThread::CPassThread(CPassThread&& other) noexcept
    : m_thread(other.m_thread),
      m_joinable(other.m_joinable)
{
    other.m_joinable = false;
}

CPassThread::~CPassThread()
{
    if (m_joinable)
        pthread_join(m_thread, nullptr);
}

unsigned UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    return std::max(1U, std::thread::hardware_concurrency());
}
