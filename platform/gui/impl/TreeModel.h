#pragma once
// The items of a tree control: their texts, images, states and data, their order, and the handles that
// address them. A handle of a deleted item finds nothing, so calls with it fail.

#include "CString.h"
#include "CommCtrl.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace mlt::gui::impl {

// A width measured once for a text and a font (-1: not yet).
struct MeasuredWidth {
    int width = -1;
    unsigned font = 0;
};

struct TreeNode {
    HTREEITEM handle = nullptr;
    TreeNode* parent = nullptr;
    std::vector<TreeNode*> children;
    CString text;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    LPARAM data = 0;
    // TVIF_CHILDREN: 0 or 1 says whether the item shows an expand button, I_CHILDRENCALLBACK asks the owner;
    // unset, the button follows the children the item has.
    std::optional<int> hasChildren;
    int level = 0; // 0 for the top level
    // The label's text width as drawn, and as the scroll range counts it (see the tree view); the text's owner
    // resets both.
    MeasuredWidth labelWidth;
    MeasuredWidth rangeWidth;
    // Its row among the shown items, valid while shownOrder is the model's current one.
    int shownRow = -1;
    unsigned shownOrder = 0;
};

class TreeModel {
public:
    TreeModel();

    TreeNode& Root() { return m_root; }
    // The item of a handle (TVI_ROOT: the invisible root above the top level); null for a stale handle.
    TreeNode* Find(HTREEITEM handle);
    size_t Count() const { return m_nodes.size(); }

    // Whether the parent's children are among the shown items: it is the root, or shown and expanded.
    bool ShowsChildren(const TreeNode& parent);
    // Inserts under the parent after the given sibling (or TVI_FIRST, TVI_LAST, TVI_SORT); null when the
    // parent or the sibling is not there.
    TreeNode* Insert(TreeNode& parent, HTREEITEM after, const TVITEM& item);
    // Removes the item and everything below it; each is reported (deepest first) before it goes.
    void Remove(TreeNode& node, const std::function<void(TreeNode&)>& removing);
    void RemoveChildren(TreeNode& node, const std::function<void(TreeNode&)>& removing);
    // Orders the children by text, or by the comparison of their data.
    void Sort(TreeNode& parent, bool recurse, const std::function<int(const TreeNode&, const TreeNode&)>& compare);

    static TreeNode* NextSibling(const TreeNode& node);
    static TreeNode* PreviousSibling(const TreeNode& node);
    // The shown items in order (below expanded parents), kept until the next change of order or expansion.
    const std::vector<TreeNode*>& Shown();
    // Its row among the shown items, -1 when a parent is collapsed.
    int RowOf(const TreeNode& node);
    void ShownChanged() { m_shownValid = false; }

private:
    void AppendShownChildren(const TreeNode& parent);

    TreeNode m_root;
    std::unordered_map<HTREEITEM, std::unique_ptr<TreeNode>> m_nodes;
    std::uintptr_t m_lastHandle = 0x100;
    std::vector<TreeNode*> m_shown;
    // Counts the rebuilds of the shown items, so that rows of an older order (and of deleted items) never match.
    unsigned m_shownOrder = 0;
    bool m_shownValid = false;
};

} // namespace mlt::gui::impl
