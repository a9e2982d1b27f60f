#include "FaceCropLoader.h"

#include "PictureCatalog.h"
#include "WindowSystem.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>

struct CFaceCropLoader::State : std::enable_shared_from_this<CFaceCropLoader::State> {
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<FaceCropRange> waiting;
    // The crop being decoded, so that a new request does not count it as done.
    bool decoding = false;
    // A face whose crop could not be read or decoded keeps a null entry, so that it is not read at every paint.
    std::map<int, std::shared_ptr<CThumbnailImage>> decoded;
    // Decoded face ids, oldest first.
    std::list<int> age;
    bool stop = false;
    bool readyPosted = false;
    // Read and written on the user-interface thread only.
    bool alive = true;
    std::function<void()> ready;

    void Run();
    void Keep(int faceId, std::shared_ptr<CThumbnailImage> crop);
    void TellReady();
};

void CFaceCropLoader::State::Run()
{
    // The worker's own connection; the blob files are shared by every connection.
    CPictureCatalog catalog;
    for (;;) {
        FaceCropRange range;
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [this] { return stop || !waiting.empty(); });
            if (stop)
                return;
            range = waiting.front();
            waiting.pop_front();
            if (decoded.contains(range.faceId))
                continue;
            decoding = true;
        }
        std::shared_ptr<CThumbnailImage> crop = std::make_shared<CThumbnailImage>();
        const std::vector<BYTE> bytes = catalog.ReadFaceBlob(range.offset, range.length);
        if (bytes.empty() || !crop->LoadFromMemory(bytes.data(), static_cast<int>(bytes.size())))
            crop.reset();
        Keep(range.faceId, std::move(crop));
        TellReady();
    }
}

void CFaceCropLoader::State::Keep(int faceId, std::shared_ptr<CThumbnailImage> crop)
{
    const std::lock_guard guard(lock);
    decoding = false;
    decoded[faceId] = std::move(crop);
    age.push_back(faceId);
    while (age.size() > kKeptCrops) {
        decoded.erase(age.front());
        age.pop_front();
    }
}

// One repaint for the crops decoded until the user-interface thread gets to it.
void CFaceCropLoader::State::TellReady()
{
    {
        const std::lock_guard guard(lock);
        if (readyPosted)
            return;
        readyPosted = true;
    }
    // The loader's destructor clears alive on the user-interface thread, so the call never runs after it; the
    // call's share keeps the state itself until then.
    mlt::gui::PostToUiThread([self = shared_from_this()] {
        {
            const std::lock_guard guard(self->lock);
            self->readyPosted = false;
        }
        if (self->alive)
            self->ready();
    });
}

CFaceCropLoader::CFaceCropLoader(std::function<void()> ready) : m_state(std::make_shared<State>())
{
    m_state->ready = std::move(ready);
    m_worker = std::thread([state = m_state] { state->Run(); });
}

CFaceCropLoader::~CFaceCropLoader()
{
    m_state->alive = false;
    {
        const std::lock_guard guard(m_state->lock);
        m_state->stop = true;
    }
    m_state->wake.notify_all();
    m_worker.join();
}

void CFaceCropLoader::Request(const std::vector<FaceCropRange>& crops)
{
    {
        const std::lock_guard guard(m_state->lock);
        m_state->waiting.clear();
        for (const FaceCropRange& crop : crops) {
            if (!m_state->decoded.contains(crop.faceId))
                m_state->waiting.push_back(crop);
        }
        if (m_state->waiting.empty())
            return;
    }
    m_state->wake.notify_one();
}

std::shared_ptr<CThumbnailImage> CFaceCropLoader::Find(int faceId) const
{
    const std::lock_guard guard(m_state->lock);
    const auto found = m_state->decoded.find(faceId);
    return found == m_state->decoded.end() ? nullptr : found->second;
}

bool CFaceCropLoader::IsBusy() const
{
    const std::lock_guard guard(m_state->lock);
    return m_state->decoding || !m_state->waiting.empty();
}
