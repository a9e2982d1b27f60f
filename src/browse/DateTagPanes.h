#pragma once
// The date pane (dialog 433) and the tag pane (dialog 1716) of the main window's left tab control: a caption
// band over a tree of the catalogue's shooting dates or tag words. Refill reads the catalogue's nodes on a
// worker of its own (a half-million-picture catalogue takes a while) and fills the tree on the user-interface
// thread once they are read; a newer refill or the pane's end stops a running one.

#include "DateArchiveTree.h"
#include "Dialog.h"
#include "TagTree.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CImageList;
class CWorkerThread;

// Reads on a worker with a catalogue connection of its own, then hands what it read to the user-interface
// thread, unless it was stopped or a newer load took over.
class CNodeListLoader {
public:
    using Read = std::function<std::vector<CString>(const std::atomic<bool>& stop)>;
    using Deliver = std::function<void(const std::vector<CString>&)>;

    CNodeListLoader();
    ~CNodeListLoader();
    CNodeListLoader(const CNodeListLoader&) = delete;
    CNodeListLoader& operator=(const CNodeListLoader&) = delete;

    // Stops a running load first; `deliver` runs on the user-interface thread.
    void Start(Read read, Deliver deliver);
    // Raises the stop flag and waits for the worker's end; what it read is not delivered.
    void Stop();
    bool IsRunning() const;

private:
    struct Run;
    std::shared_ptr<Run> m_run;
    std::unique_ptr<CWorkerThread> m_thread;
};

class CLoadedTreePane : public CDialog {
public:
    // Set before the dialog is made.
    void SetImageList(CImageList* images) { m_images = images; }
    // Reads the catalogue's nodes again and adds what the tree misses.
    virtual void Refill() = 0;
    bool IsRefilling() const { return m_loader.IsRunning(); }
    void StopRefill() { m_loader.Stop(); }

protected:
    // The tree is the subclass's member: it is only stored here. Subclasses stop the loader in their
    // destructors, before their tree goes.
    CLoadedTreePane(CDateTreeCtrl& tree, int treeId, UINT captionText);

    virtual void InsertRoot() = 0;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Escape never close the pane.
    void OnOK() override {}
    void OnCancel() override {}
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);

    DECLARE_MESSAGE_MAP()

    CNodeListLoader m_loader;

private:
    CDateTreeCtrl& m_nodeTree;
    const int m_treeId;
    const UINT m_captionText;
    CImageList* m_images = nullptr;
};

class CDateTreePane : public CLoadedTreePane {
public:
    static constexpr UINT IDD = 433;

    CDateTreePane();
    ~CDateTreePane() override;

    void Refill() override;
    CDateArchiveTree& GetTree() { return m_tree; }

protected:
    void InsertRoot() override { m_tree.InsertRoot(); }

private:
    CDateArchiveTree m_tree;
};

class CTagTreePane : public CLoadedTreePane {
public:
    static constexpr UINT IDD = 1716;

    CTagTreePane();
    ~CTagTreePane() override;

    void Refill() override;
    CTagTree& GetTree() { return m_tree; }

protected:
    void InsertRoot() override { m_tree.InsertRoot(); }

private:
    CTagTree m_tree;
};
