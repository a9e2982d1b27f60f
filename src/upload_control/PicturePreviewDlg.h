#pragma once
// One picture of the folder list enlarged, turned as its thumbnail is turned: fitted into 340 × 400 pixels
// inside the dialog's frame.

#include "Dialog.h"
#include "xImage.h"

// The dialog's frame, which lies over the whole picture: it draws the picture inside its border, as its
// windows cover what the dialog paints beneath them.
class CPreviewFrame : public CWnd {
public:
    CPreviewFrame(const CxImage& picture, const CRect& pictureRect) : m_picture(picture), m_pictureRect(pictureRect) {}

protected:
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    const CxImage& m_picture;
    // In the dialog's client pixels.
    const CRect& m_pictureRect;
};

class CPicturePreviewDlg : public CDialog {
public:
    enum { IDD = 242 };

    explicit CPicturePreviewDlg(CWnd* parent = nullptr);

    // Loads the picture and fits it into the box; a picture that cannot be loaded leaves the dialog empty.
    void LoadPicture(const CString& path);
    void SetTitle(const CString& title) { m_title = title; }
    // Turns the picture by quarter turns right (1 right, 2 half, 3 left) and fits it again.
    void Rotate(int rotation);

    const CxImage& Picture() const { return m_picture; }
    // Where the picture is drawn, in client pixels.
    const CRect& PictureRect() const { return m_pictureRect; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    // The box the picture fits into, from the picture's own size.
    void FitPicture();

    CString m_path;
    CxImage m_picture;
    CRect m_pictureRect;
    CString m_title;
    CPreviewFrame m_frame{m_picture, m_pictureRect};
};
