/*
 * Reads catalogue nodes on a worker and fills a tree with them on the user-interface thread. Each
 * load has its own Run, whose stop flag is shared by the worker and the posted delivery, so a
 * stopped or replaced load delivers nothing. CLoadedTreePane attaches the tree and lays it out
 * below the caption band, while the two panes supply what to read and how to fill. Their
 * destructors stop the loader while the tree still exists.
 */
#include "DateTagPanes.h"

#include "CacheEditor.h"
#include "CatalogCaches.h"
#include "ImageList.h"
#include "PaneDrawing.h"
#include "PictureCatalog.h"
#include "WindowSystem.h"
#include "WorkerThread.h"

#include <algorithm>

namespace {

constexpr UINT kDatePaneCaption = 42354;
constexpr UINT kTagPaneCaption = 42355;
constexpr SHORT kNodeItemHeightExtra = 9;
constexpr DWORD kNodeLoaderExitCode = 0;

} // namespace

struct CNodeListLoader::Run {
    // One flag for each load, not one for the loader: a delivery still queued from an older load
    // keeps seeing its own raised flag after Start has put a new Run into m_run.
    std::atomic<bool> stop{false};
};

CNodeListLoader::CNodeListLoader() : m_thread(std::make_unique<CWorkerThread>()) {}

CNodeListLoader::~CNodeListLoader()
{
    Stop();
}

void CNodeListLoader::Start(Read read, Deliver deliver)
{
    // The thread object is reused, so the old load has to end before the new one starts.
    Stop();
    auto run = std::make_shared<Run>();
    m_run = run;
    m_thread->Start([run, read = std::move(read), deliver = std::move(deliver)] {
        std::vector<CString> nodes = read(run->stop);
        if (!run->stop)
            mlt::gui::PostToUiThread([run, deliver, nodes = std::move(nodes)] {
                // A stop raised after the post still wins: the pane may be gone.
                if (!run->stop)
                    deliver(nodes);
            });
        return kNodeLoaderExitCode;
    });
}

void CNodeListLoader::Stop()
{
    // The flag goes up before the wait, so a reader that looks at it can end early; one that does
    // not is waited out in full. The reader must therefore never wait for the thread that calls
    // Stop.
    if (m_run)
        m_run->stop = true;
    m_thread->Wait(INFINITE);
}

bool CNodeListLoader::IsRunning() const
{
    return m_thread->IsRunning();
}

BEGIN_MESSAGE_MAP(CLoadedTreePane, CDialog)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CLoadedTreePane::CLoadedTreePane(CDateTreeCtrl& tree, int treeId, UINT captionText)
    : m_nodeTree(tree), m_treeId(treeId), m_captionText(captionText)
{
}

void CLoadedTreePane::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, m_treeId, m_nodeTree);
}

BOOL CLoadedTreePane::OnInitDialog()
{
    // The base call comes first: its data exchange attaches the tree control, which InsertRoot and
    // the calls after it need.
    CDialog::OnInitDialog();
    InsertRoot();
    m_nodeTree.SetItemHeight(static_cast<SHORT>(m_nodeTree.GetItemHeight() + kNodeItemHeightExtra));
    if (m_images)
        m_nodeTree.SetImageList(m_images, TVSIL_NORMAL);
    return TRUE;
}

void CLoadedTreePane::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive before the tree is attached.
    if (!m_nodeTree.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int top = client.top + kPaneCaptionBandHeight;
    m_nodeTree.MoveWindow(client.left, top, client.Width(), std::max(client.bottom - top, 0));
    m_nodeTree.Invalidate();
    // Erasing makes OnEraseBkgnd draw the caption band again at the new width.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CLoadedTreePane::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    DrawPaneCaptionBand(dc, client, m_captionText);
    return TRUE;
}

CDateTreePane::CDateTreePane() : CLoadedTreePane(m_tree, kDateTreeId, kDatePaneCaption) {}

CDateTreePane::~CDateTreePane()
{
    // No delivery may reach the tree once it is gone; the tree then goes before the dialog.
    m_loader.Stop();
}

void CDateTreePane::Refill()
{
    m_loader.Start(
        [](const std::atomic<bool>& stop) {
            std::vector<CString> dates;
            CPictureCatalog catalog;
            catalog.LoadDateNodes();
            // LoadDateNodes is not given the flag, so a stop raised meanwhile is noticed only
            // here.
            if (stop)
                return dates;
            // The texts are copied under the lock; the tree is filled later from the copy, without
            // holding it.
            const CCacheReadLock lock;
            dates.reserve(g_dateNames.size());
            for (const auto& [dateId, text] : g_dateNames)
                dates.push_back(text);
            return dates;
        },
        [this](const std::vector<CString>& dates) {
            if (!m_tree.GetSafeHwnd())
                return;
            // AddDate leaves dates already shown alone, so a refill only adds what is missing.
            for (const CString& date : dates)
                m_tree.AddDate(date);
        });
}

CTagTreePane::CTagTreePane() : CLoadedTreePane(m_tree, kTagTreeId, kTagPaneCaption) {}

CTagTreePane::~CTagTreePane()
{
    m_loader.Stop();
}

void CTagTreePane::Refill()
{
    m_loader.Start(
        [](const std::atomic<bool>&) {
            {
                // The inner scope ends the editor before LoadTagNodes fills the caches again.
                CCacheEditor editor;
                editor.RemoveTagNodes();
            }
            CPictureCatalog catalog;
            catalog.LoadTagNodes();
            // The groups come from the caches just filled.
            return std::vector<CString>{};
        },
        [this](const std::vector<CString>&) {
            if (m_tree.GetSafeHwnd())
                m_tree.FillTagGroups();
        });
}
