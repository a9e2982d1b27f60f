#include "FrameWnd.h"

#include "Accelerator.h"
#include "CmdUI.h"
#include "Menu.h"
#include "ResourceModule.h"
#include "VirtualKeys.h"
#include "WinApp.h"
#include "WindowSystem.h"
#include "impl/QtConvert.h"
#include "impl/WindowCalls.h"
#include "impl/WindowWidget.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

namespace {

constexpr int kUseDefault = static_cast<int>(0x80000000);

// A frame without a place of its own: three quarters of the screen's work area, in its middle.
CRect DefaultFrameRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect rect(0, 0, area.width() * 3 / 4, area.height() * 3 / 4);
    rect.moveCenter(area.center());
    return mlt::gui::impl::ToRect(rect);
}

// Whether the key message is one a text box edits with (select all, copy, cut, paste, undo, delete) and its
// window is a text box: such keys reach the focused box before the frame's accelerators, which would otherwise
// take Ctrl+A or Ctrl+V for commands of their own.
bool IsTextBoxEditingKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || GetKeyState(VK_MENU) < 0)
        return false;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const WPARAM key = msg.wParam;
    const bool editing = (control && !shift && (key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z'))
        || ((control || shift) && key == VK_INSERT) || (!control && (key == VK_DELETE || key == VK_BACK));
    return editing && (::SendMessage(msg.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0;
}

// The window's icon from the module's icon of the id, where it has one.
void SetIconFromResource(HWND window, HINSTANCE module, UINT id)
{
    const BinaryResource* icon = module ? module->FindBinary(ResourceKind::Icon, id) : nullptr;
    if (!icon)
        return;
    mlt::gui::impl::Change(window, [icon](mlt::gui::impl::Window& live) {
        QPixmap picture;
        if (live.widget && picture.loadFromData(icon->bytes.data(), static_cast<uint>(icon->bytes.size()), "ICO"))
            live.widget->setWindowIcon(QIcon(picture));
    });
}

} // namespace

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(kUseDefault, kUseDefault, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    if (m_hMenuDefault)
        ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, void* context)
{
    const HINSTANCE module = AfxGetResourceHandle();
    CString title = module ? module->Strings().Load(resourceId) : CString();
    if (const int newline = title.Find(u'\n'); newline >= 0)
        title = title.Left(newline);
    m_hMenuDefault = ::LoadMenu(module, MAKEINTRESOURCE(resourceId));
    m_hAccelTable = LoadAccelerators(module, MAKEINTRESOURCE(resourceId));
    // The menu goes in through the creation, so that the frame has its menu bar from its first message on.
    if (!Create(nullptr, title, style, rectDefault, parent, reinterpret_cast<LPCTSTR>(m_hMenuDefault), 0, context))
        return FALSE;
    SetIconFromResource(m_hWnd, module, resourceId);
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCTSTR menuName,
    DWORD exStyle, void* context)
{
    const CRect place = rect.left == kUseDefault ? DefaultFrameRect() : CRect(rect);
    // A menu named by a resource id is loaded here; a menu handle (LoadFrame's) is taken as it is.
    HMENU menu = reinterpret_cast<HMENU>(const_cast<char16_t*>(menuName));
    if (menuName && IS_INTRESOURCE(menuName)) {
        menu = ::LoadMenu(AfxGetResourceHandle(), menuName);
        m_hMenuDefault = menu;
    }
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(menu));
    if (style & WS_CHILD)
        return CreateEx(exStyle, className, title, style, place, parent, 0, context);
    return CreateEx(exStyle, className, title, style, place, parent, id, context);
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR resourceName)
{
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = LoadAccelerators(AfxGetResourceHandle(), resourceName);
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hAccelTable || IsTextBoxEditingKey(*msg))
        return FALSE;
    return TranslateAccelerator(m_hWnd, m_hAccelTable, msg) != 0;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = u"MltWnd";
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* application = AfxGetApp();
    return application && application->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::PostNcDestroy()
{
    // The end of the application's main window is the end of its message loop.
    if (CWinApp* application = AfxGetApp(); application && application->m_pMainWnd == this) {
        application->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    delete this;
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    if (popup && !sysMenu)
        UpdateMenuCommands(*this, *popup, m_bAutoMenuEnable);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    for (CWnd* window = GetParent(); window; window = window->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(window))
            return frame;
    }
    return nullptr;
}
