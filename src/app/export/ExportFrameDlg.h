#pragma once
// The export frame: the captioned dialog around the batch convert options page, for copying or moving pictures
// into a folder through the image library, or converting them where they are. OK reads the page into an export
// request, refusing an empty folder or size while the frame stays open; the caller runs the export with the
// request once the frame has closed with OK.

#include "BatchConvertPage.h"
#include "CaptionDlg.h"
#include "HoverButton.h"
#include "PictureExport.h"

class CExportFrameDlg : public CCaptionDlg {
public:
    static constexpr UINT kTemplateId = 99;

    explicit CExportFrameDlg(CWnd* parent = nullptr) : CCaptionDlg(kTemplateId, parent) {}

    // The picture's width and height as the page shows them, -1 where unknown.
    void SetSourceSize(int width, int height) { m_page.SetSourceSize(width, height); }
    // kExportCopy or kExportMove.
    void SetOperation(int operation) { m_operation = operation; }
    // The batch convert: no folder to choose, each picture converted where it is (the current picture's folder
    // goes into the request).
    void SetConvertInPlace(const CString& pictureFolder);

    // The request of the last accepted OK.
    const ExportSettings& Settings() const { return m_settings; }
    CBatchConvertPage& Page() { return m_page; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnOK() override;

    DECLARE_MESSAGE_MAP()

private:
    // The page's choices as a request; false (and the message shown) when one is missing.
    bool ReadPage(ExportSettings& settings) const;

    CBatchConvertPage m_page;
    CHoverButton m_okButton;
    CHoverButton m_cancelButton;
    int m_operation = kExportCopy;
    CString m_pictureFolder;
    ExportSettings m_settings;
};
