// The widgets the toolkit draws itself speak the program's language, whatever the desktop's.

#include "DateTimeCtrl.h"
#include "DesktopIcons.h"
#include "FileDialog.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WindowSystem.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Pairs a text with a name for its source, so that a failure in the loops over many texts says
// which one was wrong.
struct ShownText {
    std::string what;
    QString text;
};

// One character from the block of common Chinese ideographs is enough, so a text that mixes in
// Latin letters, such as a file type with "JPEG" in it, passes. An empty text fails.
bool HasChinese(const QString& text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Returns the first widget of the type in the application's list, or null if there is none.
// Visibility is not tested and the list has no promised order, so callers count on a single widget
// of that type.
template <typename Widget>
Widget* FirstShown()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* found = qobject_cast<Widget*>(widget))
            return found;
    }
    return nullptr;
}

// A save dialog that reads its chooser's labels, buttons and the time of the folder's one file, then closes.
class CReadFileDialog : public CFileDialog {
public:
    explicit CReadFileDialog(const CString& folder)
        : CFileDialog(FALSE, u"jpg", u"picture.jpg", 0, u"JPEG (*.jpg)|*.jpg||", nullptr),
          m_folder(folder)
    {
        // The structure keeps a bare pointer, so the path is held in a member that lives as long
        // as the dialog. It is set in the body because m_folder is built after the base class.
        m_ofn.lpstrInitialDir = m_folder.GetString();
    }

    std::vector<ShownText> texts;
    QString fileTime;

protected:
    // Everything is read here because the chooser exists while DoModal runs. Parts that are not
    // found are skipped without an error, and the test notices them by the number of texts or by
    // an empty time.
    BOOL OnInitDialog() override
    {
        const BOOL result = CFileDialog::OnInitDialog();
        if (const QFileDialog* chooser = FirstShown<QFileDialog>()) {
            for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (const auto* shown = chooser->findChild<QLabel*>(QString::fromLatin1(label)))
                    texts.push_back({label, shown->text()});
            if (const auto* buttons = chooser->findChild<QDialogButtonBox*>())
                for (const QAbstractButton* button : buttons->buttons())
                    texts.push_back({"button", button->text()});
            // The details view lists the folder once the toolkit has read it.
            if (const auto* view = chooser->findChild<QAbstractItemView*>(QStringLiteral("treeView"))) {
                // The toolkit's file model reads folders in the background, so the row count is
                // zero at first and messages must be pumped until it rises.
                const auto listed = [view] { return view->model()->rowCount(view->rootIndex()) > 0; };
                if (mlt::test::PumpUntil(listed))
                    fileTime = view->model()->index(0, 3, view->rootIndex()).data().toString();
            }
        }
        // Ending the dialog during its own initialisation lets DoModal return without any input.
        EndDialog(IDCANCEL);
        return result;
    }

private:
    CString m_folder;
};

TEST(ProgramLanguage, TheToolkitsOwnWidgetsSpeakChinese)
{
    const mlt::test::CTempFolder folder;
    // The one file in the folder, so row 0 of the details view must be this one.
    mlt::test::WriteFileBytes(folder.File(u"a.jpg"), "not a picture");
    CReadFileDialog dialog(folder.Path());
    dialog.DoModal();
    std::vector<ShownText> texts = dialog.texts;
    ASSERT_EQ(5U, texts.size()) << "three labels, save and cancel";
    // Checked before the search for letters, because an empty string has none and would pass that
    // check for nothing.
    ASSERT_FALSE(dialog.fileTime.isEmpty()) << "the file's time in the list";
    EXPECT_FALSE(dialog.fileTime.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        << "no English month: " << dialog.fileTime.toStdString();

    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"dates", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 32), &parent, 9));
    // A fixed January date, so that the month's exact name can be compared at the end.
    ASSERT_TRUE(picker.SetTime(CTime(2026, 1, 15, 0, 0, 0)));
    const QDateEdit* edit = FirstShown<QDateEdit>();
    ASSERT_NE(nullptr, edit);
    const QCalendarWidget* calendar = edit->calendarWidget();
    ASSERT_NE(nullptr, calendar);
    // The calendar's parts are found by the object names the toolkit gives them. Should such a
    // name change, the lookup gives null and the assertion stops the test.
    const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(nullptr, month);
    texts.push_back({"the calendar's month", month->text()});
    const auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(nullptr, days);
    // The first row holds the names of the days.
    for (int column = 1; column < days->model()->columnCount(); ++column)
        texts.push_back({"a day's name", days->model()->index(0, column).data().toString()});

    // The path names no real file, so the type has to come from the extension.
    texts.push_back(
        {"a JPEG's type", QString::fromStdString(WideToUtf8(DesktopFileTypeName(u"/nowhere/a.jpg", false)))});

    for (const ShownText& shown : texts)
        EXPECT_TRUE(HasChinese(shown.text)) << shown.what << ": " << shown.text.toStdString();
    EXPECT_EQ(QStringLiteral("一月"), month->text());
    parent.DestroyWindow();
}

// Saving over a file that is there, the chooser asks itself whether to replace it: in the program's language too,
// question and answers.
TEST(ProgramLanguage, TheChoosersReplaceQuestionSpeaksChinese)
{
    const mlt::test::CTempFolder folder;
    const CString there = folder.File(u"a.jpg");
    mlt::test::WriteFileBytes(there, "not a picture");
    CFileDialog dialog(FALSE, u"jpg", nullptr, OFN_OVERWRITEPROMPT, u"JPEG (*.jpg)|*.jpg||", nullptr);
    dialog.m_ofn.lpstrInitialDir = folder.Path().GetString();
    std::vector<ShownText> texts;
    // Posted before DoModal, which blocks until the chooser closes, so the steps run inside its
    // loop. The captured references stay valid because DoModal returns to this same scope.
    mlt::gui::PostToUiThread([&there, &texts] {
        ASSERT_TRUE(mlt::test::PumpUntil([] { return mlt::test::ShownDialog() != nullptr; }));
        const HWND chooser = mlt::test::ShownDialog();
        ::SendMessage(chooser, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(there.GetString()));
        // Runs inside the question's own loop, which the chooser's OK below opens.
        mlt::gui::PostToUiThread([&texts] {
            // Looked up anew on each call, since the box does not exist yet when this starts. The
            // cast gives null for a modal widget that is no message box, so the wait goes on past
            // the chooser itself.
            const auto question = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
            ASSERT_TRUE(mlt::test::PumpUntil([&question] { return question() != nullptr; }));
            texts.push_back({"the question", question()->text()});
            for (const QAbstractButton* answer : question()->buttons())
                texts.push_back({"an answer", answer->text()});
            // Comes last, because the click closes the question and its texts could not be read
            // afterwards. Answering No returns to the chooser, which the outer steps then cancel.
            question()->button(QMessageBox::No)->click();
        });
        ::SendMessage(chooser, WM_COMMAND, IDOK, 0);
        ::SendMessage(chooser, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal()) << "the file is not replaced against the answer";
    ASSERT_EQ(3U, texts.size()) << "the question, yes and no";
    for (const ShownText& shown : texts)
        EXPECT_TRUE(HasChinese(shown.text)) << shown.what << ": " << shown.text.toStdString();
    // The old bytes are still there, so asking the question did not empty or replace the file.
    EXPECT_EQ("not a picture", mlt::test::ReadFileBytes(there));
}

} // namespace
