/*
 * Runs the toolkit's file chooser inside a program dialog, so that callers get the classic
 * OPENFILENAME behaviour: flags, hook, child template and messages. DoModal builds the dialog from
 * an in-memory template with one hosting control, and OnInitDialog puts the chooser into that
 * control, adds the child template and then calls the hook. The chooser's signals return as
 * WM_NOTIFY to OnChooserNotify, which either passes them to the hook or ends the dialog. On
 * acceptance the chosen paths are copied out first, because the chooser goes with the window while
 * GetPathName and the others are read after DoModal.
 */
#include "FileDialog.h"

#include "WinApp.h"

#include "MessageMap.h"
#include "WindowStyles.h"
#include "impl/Hosted.h"
#include "impl/QtConvert.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// What the chooser tells the dialog besides CDN_SELCHANGE and CDN_FOLDERCHANGE.
constexpr UINT kChooserAccepted = static_cast<UINT>(-690);
// Both codes travel as WM_NOTIFY like the CDN codes, so one handler receives them all.
constexpr UINT kChooserRejected = static_cast<UINT>(-691);

// The chooser's room in dialog units, wide enough for the program's child templates beside nothing else.
constexpr short kChooserWidth = 287;
// The size serves the hosting control, the template and PlaceChildTemplate, which must agree for
// the child to sit right below the chooser.
constexpr short kChooserHeight = 190;

// The chooser tells the files' times in the desktop's locale, which need not be the program's language.
class ProgramLanguageTimes : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Replaces the display text of the modified column; other roles and columns pass through
    // unchanged.
    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kModifiedColumn = 3;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || index.column() != kModifiedColumn || !files)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy, and the file system model understands its own indexes
        // alone, hence mapToSource.
        return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }
};

mlt::gui::impl::WindowPtr ChooserWindowOf(const CWnd& dialog)
{
    const CWnd* chooser = dialog.GetDlgItem(CFileDialog::kChooserId);
    return chooser ? mlt::gui::impl::FindWindowPtr(chooser->GetSafeHwnd()) : nullptr;
}

// Null while the control does not exist or hosts no chooser, so the callers test the result.
QFileDialog* ChooserOf(const CWnd& dialog)
{
    const mlt::gui::impl::WindowPtr window = ChooserWindowOf(dialog);
    return window ? qobject_cast<QFileDialog*>(window->ControlAs<mlt::gui::impl::HostedState>().hosted.data())
                  : nullptr;
}

// "Pictures (*.jpg;*.png)|*.jpg;*.png|All|*.*||" as the chooser's name filters "Pictures (*.jpg *.png)", "All (*.*)".
QStringList NameFilters(const CString& filter)
{
    // "A|*.a|B|*.b||" splits into A, *.a, B, *.b and two empty parts; the pairs at 0 and 2 are
    // taken and the empty description at 4 ends the loop.
    const QStringList parts = mlt::gui::impl::ToQString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString description = parts[i];
        // Requiring the bracket past position 0 keeps a description such as "(*.txt)", which would
        // otherwise be cut to nothing.
        if (const qsizetype open = description.lastIndexOf(u'('); open > 0 && description.endsWith(u')'))
            description = description.left(open).trimmed(); // the patterns are shown once, from the pattern part
        // Both texts go in through one arg call, so a "%2" inside the description is not taken for
        // a placeholder.
        filters.append(QStringLiteral("%1 (%2)").arg(description, QString(parts[i + 1]).replace(u';', u' ')));
    }
    return filters;
}

// Copies the text into the caller's buffer when it fits; the size the text needs with its terminator.
LRESULT AnswerText(const QString& text, WPARAM size, LPARAM buffer)
{
    // "/a/b" needs 5 with its terminator: a size of 5 copies it, while a size of 4 leaves the
    // buffer untouched and still returns 5, so a caller can ask first and allocate after.
    const CString answer = mlt::gui::impl::FromQString(text);
    const auto needed = static_cast<WPARAM>(answer.GetLength()) + 1;
    if (buffer != 0 && needed <= size)
        std::copy_n(answer.GetString(), needed, reinterpret_cast<char16_t*>(buffer));
    return static_cast<LRESULT>(needed);
}

void NotifyDialog(HWND dialog, HWND chooser, UINT code)
{
    // The header lives on this stack frame, which is enough because SendMessage returns after the
    // dialog has handled it.
    NMHDR header{chooser, CFileDialog::kChooserId, code};
    ::SendMessage(dialog, WM_NOTIFY, CFileDialog::kChooserId, reinterpret_cast<LPARAM>(&header));
}

} // namespace

BEGIN_MESSAGE_MAP(CFileDialog, CDialog)
ON_MESSAGE(CDM_GETFILEPATH, &CFileDialog::OnGetFilePath)
ON_MESSAGE(CDM_GETFOLDERPATH, &CFileDialog::OnGetFolderPath)
ON_MESSAGE(CDM_SETCONTROLTEXT, &CFileDialog::OnSetControlText)
ON_NOTIFY(CDN_SELCHANGE, CFileDialog::kChooserId, &CFileDialog::OnChooserNotify)
ON_NOTIFY(CDN_FOLDERCHANGE, CFileDialog::kChooserId, &CFileDialog::OnChooserNotify)
ON_NOTIFY(kChooserAccepted, CFileDialog::kChooserId, &CFileDialog::OnChooserNotify)
ON_NOTIFY(kChooserRejected, CFileDialog::kChooserId, &CFileDialog::OnChooserNotify)
END_MESSAGE_MAP()

CFileDialog::CFileDialog(
    BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent)
    : m_openFileDialog(openFileDialog),
      m_defaultExt(defaultExt ? defaultExt : u""),
      m_fileName(fileName ? fileName : u""),
      m_filter(filter ? filter : u""),
      m_items{DialogItemTemplate{kChooserId, u"MltHostedWidget", u"", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0,
          kChooserWidth, kChooserHeight}},
      // The system's chooser opens centred on its owner.
      m_template{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, kChooserWidth,
          kChooserHeight, u"", u"宋体", 9, m_items}
{
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    m_pParentWnd = parent;
}

INT_PTR CFileDialog::DoModal()
{
    // The object can be run again, and a cancelled second run must not show the first run's files.
    m_chosen.clear();
    m_title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(m_openFileDialog ? u"打开" : u"另存为");
    // The caption is a view of m_title's characters, not a copy, so m_title must not change while
    // the dialog is open.
    m_template.caption = std::u16string_view(m_title.GetString(), static_cast<std::size_t>(m_title.GetLength()));
    // Without a parent the main window owns the chooser, as the framework gives it one.
    InitModalIndirect(&m_template, m_pParentWnd ? m_pParentWnd : AfxGetMainWnd());
    return CDialog::DoModal();
}

BOOL CFileDialog::OnInitDialog()
{
    // The order matters: the chooser goes into its control first, the child template is placed
    // below it, and the hook comes last because HookTarget gives it the child's window when there
    // is one.
    CDialog::OnInitDialog();
    SetUpChooser();
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) != 0 && m_ofn.lpTemplateName != 0)
        PlaceChildTemplate();
    CallHook(WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&m_ofn));
    return TRUE;
}

void CFileDialog::SetUpChooser()
{
    const mlt::gui::impl::WindowPtr window = ChooserWindowOf(*this);
    if (!window)
        return;
    auto* chooser = new QFileDialog(); // owned by the hosting window's widget once hosted
    // A dialog is a top-level window by default; the plain widget flag lets it sit inside the
    // hosting control.
    chooser->setWindowFlags(Qt::Widget);
    // A native chooser could not be embedded, and the proxy model, the name box and the views used
    // below belong to the toolkit's own.
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setProxyModel(new ProgramLanguageTimes(chooser)); // owned by the chooser
    chooser->setAcceptMode(m_openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (!m_openFileDialog)
        chooser->setFileMode(QFileDialog::AnyFile);
    else if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0)
        chooser->setFileMode(QFileDialog::ExistingFiles);
    else
        chooser->setFileMode((m_ofn.Flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The option is worded the other way round from the flag: without OFN_OVERWRITEPROMPT the
    // question is turned off.
    chooser->setOption(QFileDialog::DontConfirmOverwrite, (m_ofn.Flags & OFN_OVERWRITEPROMPT) == 0);
    chooser->setDefaultSuffix(mlt::gui::impl::ToQString(m_defaultExt));
    if (const QStringList filters = NameFilters(m_filter); !filters.isEmpty()) {
        chooser->setNameFilters(filters);
        // nFilterIndex counts from 1, so 2 picks the entry at 1; 0 looks up -1, which is out of
        // range and falls back to the first filter.
        chooser->selectNameFilter(filters.value(static_cast<qsizetype>(m_ofn.nFilterIndex) - 1, filters.first()));
    }
    // The folder is set before the name, so that a bare file name is selected in that folder.
    if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir)
        chooser->setDirectory(mlt::gui::impl::ToQString(m_ofn.lpstrInitialDir));
    if (!m_fileName.IsEmpty())
        chooser->selectFile(mlt::gui::impl::ToQString(m_fileName));
    // The keyboard starts in the name box with the name selected, as in the system's chooser, so that typing
    // replaces it.
    if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        chooser->setFocusProxy(name);
        name->selectAll();
    }

    // The slots capture window handles rather than object pointers. They are connected after the
    // set-up above, so signals it raises directly do not reach the hook ahead of WM_INITDIALOG.
    const HWND dialog = m_hWnd;
    const HWND hosting = window->handle;
    const auto notify
        = [dialog, hosting](UINT code) { return [dialog, hosting, code] { NotifyDialog(dialog, hosting, code); }; };
    QObject::connect(chooser, &QFileDialog::currentChanged, chooser, notify(CDN_SELCHANGE));
    // currentChanged follows the current item alone; the selection models also report files added
    // to or removed from a multiple selection. One click may therefore notify the hook more than
    // once.
    for (QAbstractItemView* view : chooser->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            QObject::connect(
                view->selectionModel(), &QItemSelectionModel::selectionChanged, chooser, notify(CDN_SELCHANGE));
    QObject::connect(chooser, &QFileDialog::directoryEntered, chooser, notify(CDN_FOLDERCHANGE));
    QObject::connect(chooser, &QFileDialog::accepted, chooser, notify(kChooserAccepted));
    QObject::connect(chooser, &QFileDialog::rejected, chooser, notify(kChooserRejected));
    mlt::gui::impl::Host(*window, chooser);
}

// When the child cannot be created the dialog goes on with the chooser alone, and the hook is
// given the dialog's own window.
void CFileDialog::PlaceChildTemplate()
{
    if (!m_child.Create(m_ofn.lpTemplateName, this))
        return;
    // The chooser's size is in dialog units, while the child's window and SetWindowPos work in
    // pixels.
    CRect chooser(0, 0, kChooserWidth, kChooserHeight);
    MapDialogRect(&chooser);
    CRect child;
    m_child.GetWindowRect(&child);
    m_child.SetWindowPos(nullptr, 0, chooser.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The client area takes the wider of the two and the sum of the heights: a chooser of 500 by
    // 300 over a child of 450 by 80 gives 500 by 380.
    CRect client(0, 0, std::max(chooser.Width(), child.Width()), chooser.Height() + child.Height());
    CRect window = client;
    ::AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
    // AdjustWindowRectEx has grown the rectangle by the frame, so its width and height are now
    // those of the whole window.
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_child.ShowWindow(SW_SHOW);
}

// Before the child exists, or without one, the hook gets the dialog itself.
HWND CFileDialog::HookTarget() const
{
    return m_child.GetSafeHwnd() ? m_child.GetSafeHwnd() : GetSafeHwnd();
}

void CFileDialog::CallHook(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((m_ofn.Flags & OFN_ENABLEHOOK) != 0 && m_ofn.lpfnHook)
        m_ofn.lpfnHook(HookTarget(), message, wParam, lParam);
}

void CFileDialog::OnChooserNotify(NMHDR* header, LRESULT* result)
{
    *result = 0;
    switch (header->code) {
    case kChooserAccepted:
        // The files must be read before EndDialog, while the chooser still exists.
        TakeChosenFiles();
        EndDialog(IDOK);
        return;
    case kChooserRejected:
        EndDialog(IDCANCEL);
        return;
    default: {
        CString path;
        if (QFileDialog* chooser = ChooserOf(*this))
            path = mlt::gui::impl::FromQString(chooser->selectedFiles().value(0));
        // The notification and the path buffer are valid during the hook call alone. With nothing
        // selected the path is an empty text.
        OFNOTIFY notify{NMHDR{m_hWnd, 0, header->code}, &m_ofn, path.GetBuffer(path.GetLength())};
        CallHook(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
        path.ReleaseBuffer();
    }
    }
}

void CFileDialog::TakeChosenFiles()
{
    QFileDialog* chooser = ChooserOf(*this);
    if (!chooser)
        return;
    for (const QString& file : chooser->selectedFiles())
        m_chosen.push_back(mlt::gui::impl::FromQString(file));
    // Stored counting from 1, as SetUpChooser reads it, so the next run starts with the same
    // filter. The second filter is at 1 and gives 2; a filter not found gives -1, is raised to 0
    // and gives 1.
    m_ofn.nFilterIndex
        = static_cast<DWORD>(std::max<qsizetype>(chooser->nameFilters().indexOf(chooser->selectedNameFilter()), 0)) + 1;
}

// The base version is not called: accepting the chooser raises its accepted signal, which comes
// back as kChooserAccepted and ends the dialog there. A refused name leaves it open. The cast is
// needed because QFileDialog declares accept as protected.
void CFileDialog::OnOK()
{
    // The chooser checks what was typed (a folder opens, a missing file is refused) and tells whether it is done.
    if (QFileDialog* chooser = ChooserOf(*this))
        static_cast<QDialog*>(chooser)->accept(); // QFileDialog's own, which checks the typed names
}

// Returns -1 without a chooser; with one but no selection it answers an empty text, which needs a
// size of 1.
LRESULT CFileDialog::OnGetFilePath(WPARAM size, LPARAM buffer)
{
    QFileDialog* chooser = ChooserOf(*this);
    return chooser ? AnswerText(chooser->selectedFiles().value(0), size, buffer) : -1;
}

LRESULT CFileDialog::OnGetFolderPath(WPARAM size, LPARAM buffer)
{
    QFileDialog* chooser = ChooserOf(*this);
    return chooser ? AnswerText(chooser->directory().absolutePath(), size, buffer) : -1;
}

LRESULT CFileDialog::OnSetControlText(WPARAM control, LPARAM text)
{
    QFileDialog* chooser = ChooserOf(*this);
    auto* field = chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    // The name box is the one control whose text can be set here; other ids answer FALSE.
    if (static_cast<int>(control) != edt1 || !field || text == 0)
        return FALSE;
    // The text takes the place of what the list has selected (the proposed name among it), as typing does: the
    // chooser answers the list's selection before the field's text.
    for (QAbstractItemView* view : chooser->findChildren<QAbstractItemView*>()) {
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
    }
    field->setText(mlt::gui::impl::ToQString(reinterpret_cast<LPCTSTR>(text)));
    return TRUE;
}

CString CFileDialog::GetPathName() const
{
    // Empty until a run has been accepted, and again after a cancelled one.
    return m_chosen.empty() ? CString() : m_chosen.front();
}

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    // "/a/b.txt" has its last slash at 2, so the name starts at 3; without a slash the search
    // gives -1 and the name starts at 0.
    return path.Mid(path.ReverseFind(u'/') + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    // The last dot counts: "a.tar.gz" gives "gz", and "a." gives an empty text, as does a name
    // without a dot.
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

// A position is the file's index plus 1, which leaves null free to mean that there are no more
// files.
POSITION CFileDialog::GetStartPosition() const
{
    return m_chosen.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t{1});
}

CString CFileDialog::GetNextPathName(POSITION& position) const
{
    // Unsigned, so a null position wraps to the largest value instead of giving a usable index.
    const auto index = reinterpret_cast<std::uintptr_t>(position) - 1;
    if (position == nullptr || index >= m_chosen.size())
        return {};
    // With three files the positions run 1, 2, 3 and then null, so the loop ends after the last
    // path has been returned.
    position = index + 1 < m_chosen.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
    return m_chosen[index];
}
