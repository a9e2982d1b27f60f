/*
 * Holds a tree of items under a hidden root and works out which of them show as rows. m_nodes owns
 * the nodes by handle, while parents and children refer to each other by plain pointers, so a
 * removal has to deal with both. Changes that affect the rows call ShownChanged; Shown builds the
 * list again when it is next needed, and RowOf reads a node's row from the stamp that the build
 * left.
 */
#include "impl/TreeModel.h"

#include <algorithm>

namespace mlt::gui::impl {

TreeModel::TreeModel()
{
    m_root.handle = TVI_ROOT;
    m_root.state = TVIS_EXPANDED;
    // Items directly under the root get level 0.
    m_root.level = -1;
}

TreeNode* TreeModel::Find(HTREEITEM handle)
{
    if (handle == TVI_ROOT)
        return &m_root;
    const auto found = m_nodes.find(handle);
    return found != m_nodes.end() ? found->second.get() : nullptr;
}

bool TreeModel::ShowsChildren(const TreeNode& parent)
{
    // The root gets no row and is told by its address; another parent must be expanded and have a
    // row itself, so a collapsed ancestor hides everything below it.
    return &parent == &m_root || ((parent.state & TVIS_EXPANDED) && RowOf(parent) >= 0);
}

TreeNode* TreeModel::Insert(TreeNode& parent, HTREEITEM after, const TVITEM& item)
{
    auto& siblings = parent.children;
    auto at = siblings.end();
    if (after == TVI_FIRST) {
        at = siblings.begin();
    } else if (after == TVI_SORT) {
        const CString text = (item.mask & TVIF_TEXT) && item.pszText ? CString(item.pszText) : CString();
        // Goes before the first sibling that sorts after the text, so equal texts keep their order
        // of arrival; this counts on the siblings being in order already.
        at = std::find_if(siblings.begin(), siblings.end(),
            [&](const TreeNode* sibling) { return sibling->text.CompareNoCase(text) > 0; });
    } else if (after != TVI_LAST && after != nullptr) {
        at = std::find_if(siblings.begin(), siblings.end(), [&](const TreeNode* s) { return s->handle == after; });
        // An unknown sibling fails the insertion before anything has changed.
        if (at == siblings.end())
            return nullptr;
        ++at;
    }
    auto node = std::make_unique<TreeNode>();
    m_lastHandle += 1;
    node->handle = reinterpret_cast<HTREEITEM>(m_lastHandle);
    node->parent = &parent;
    node->level = parent.level + 1;
    if ((item.mask & TVIF_TEXT) && item.pszText)
        node->text = item.pszText;
    if (item.mask & TVIF_IMAGE)
        node->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        node->selectedImage = item.iSelectedImage;
    // An item starts neither selected nor expanded, whatever the caller asks for.
    if (item.mask & TVIF_STATE)
        node->state = item.state & item.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    if (item.mask & TVIF_PARAM)
        node->data = item.lParam;
    if (item.mask & TVIF_CHILDREN)
        node->hasChildren = item.cChildren;
    TreeNode* inserted = node.get();
    const bool shown = ShowsChildren(parent);
    siblings.insert(at, inserted);
    m_nodes.emplace(inserted->handle, std::move(node));
    // Filling a collapsed folder keeps the shown rows: a tree of thousands of folders is filled that way.
    if (shown)
        ShownChanged();
    return inserted;
}

void TreeModel::RemoveChildren(TreeNode& node, const std::function<void(TreeNode&)>& removing)
{
    // In order, each item's children before the item.
    const std::vector<TreeNode*> children = std::move(node.children);
    // Emptied before the loop, so that code called through removing finds no pointers here to
    // nodes already destroyed.
    node.children.clear();
    for (TreeNode* child : children) {
        RemoveChildren(*child, removing);
        removing(*child);
        m_nodes.erase(child->handle);
    }
    ShownChanged();
}

void TreeModel::Remove(TreeNode& node, const std::function<void(TreeNode&)>& removing)
{
    RemoveChildren(node, removing);
    // The root itself stays; only its contents go.
    if (&node == &m_root)
        return;
    removing(node);
    // The parent drops its pointer before the map destroys the node.
    std::erase(node.parent->children, &node);
    m_nodes.erase(node.handle);
    ShownChanged();
}

void TreeModel::Sort(
    TreeNode& parent, bool recurse, const std::function<int(const TreeNode&, const TreeNode&)>& compare)
{
    // Stable, so items that compare equal keep their order.
    std::stable_sort(parent.children.begin(), parent.children.end(),
        [&](const TreeNode* a, const TreeNode* b) { return compare(*a, *b) < 0; });
    if (recurse) {
        for (TreeNode* child : parent.children)
            Sort(*child, true, compare);
    }
    ShownChanged();
}

TreeNode* TreeModel::NextSibling(const TreeNode& node)
{
    if (!node.parent)
        return nullptr;
    const auto& siblings = node.parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), &node);
    return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : nullptr;
}

TreeNode* TreeModel::PreviousSibling(const TreeNode& node)
{
    if (!node.parent)
        return nullptr;
    const auto& siblings = node.parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), &node);
    return at != siblings.end() && at != siblings.begin() ? *(at - 1) : nullptr;
}

const std::vector<TreeNode*>& TreeModel::Shown()
{
    if (m_shownValid)
        return m_shown;
    m_shown.clear();
    // Each rebuild gets a new number: nodes left out keep an older one, which RowOf reads as
    // hidden without any clean-up.
    ++m_shownOrder;
    AppendShownChildren(m_root);
    m_shownValid = true;
    return m_shown;
}

// Depth first, each item ahead of its children: with A open over A1, and B after it, the rows are
// A 0, A1 1 and B 2.
void TreeModel::AppendShownChildren(const TreeNode& parent)
{
    for (TreeNode* child : parent.children) {
        child->shownRow = static_cast<int>(m_shown.size());
        child->shownOrder = m_shownOrder;
        m_shown.push_back(child);
        if (child->state & TVIS_EXPANDED)
            AppendShownChildren(*child);
    }
}

int TreeModel::RowOf(const TreeNode& node)
{
    Shown();
    return node.shownOrder == m_shownOrder ? node.shownRow : -1;
}

} // namespace mlt::gui::impl
