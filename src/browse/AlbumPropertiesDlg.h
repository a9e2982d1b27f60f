#pragma once
// The small captioned dialog in which the user names an album, a favourite or a person and gives it a date and a
// description. The caller sets the caption, the mode and (to edit) the present texts, runs it modally and on OK
// reads what was typed; the dialog itself only refuses an empty name.

#include "CaptionDlg.h"
#include "DateTimeCtrl.h"
#include "Edit.h"
#include "HoverButton.h"
#include "TransparentStatic.h"

class CAlbumPropertiesDlg : public CCaptionDlg {
public:
    static constexpr UINT IDD = 450;
    // What the dialog shows beside name and description.
    enum Mode : int { kPlain = 0, kWithDropHint = 1, kWithoutDate = 2 };

    explicit CAlbumPropertiesDlg(CWnd* parent = nullptr);

    // In: the present texts (with m_editing); out on OK: the texts typed, the date as the picker shows it.
    CString m_name;
    CString m_date;
    CString m_description;
    // The name as it was when the dialog opened, for the caller's comparison.
    CString m_nameAtOpening;
    // Handed through untouched.
    CString m_extraText;
    BOOL m_editing = FALSE;
    CString m_caption;
    int m_mode = kPlain;

    // Sets the picker to the day of a "year-month-day" text longer than 7 characters; other texts change nothing.
    void SetDateFromText(const CString& text);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    CString PickerText() const;

    CTransparentStatic m_hint;
    CTransparentStatic m_timeLabel;
    CTransparentStatic m_nameLabel;
    CTransparentStatic m_descriptionLabel;
    CHoverButton m_okButton;
    CHoverButton m_cancelButton;
    CEdit m_descriptionEdit;
    CEdit m_nameEdit;
    CDateTimeCtrl m_datePicker;
    CBrush m_background;
};
