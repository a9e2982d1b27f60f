#pragma once
// The face actions that the naming view records while the user works, for the face data job that later tells the
// web service: (face id, action) pairs with the catalogue's V_ACT values, at most one pair a face, in the order
// the faces were first touched. A face marked for deletion keeps the action it had before in a second list, so
// that taking the mark back restores it.

#include <optional>
#include <utility>
#include <vector>

class CFaceActionList {
public:
    using Pair = std::pair<int, int>;

    // A name was given to the face (an empty name unnames it). hadNoName: the face showed no name before.
    void RecordNaming(int faceId, bool nameEmpty, bool hadNoName);
    // The user marked the face for deletion.
    void MarkDeleted(int faceId);
    // The user took the deletion mark back: the face's action becomes the catalogue's, or the one it had before
    // the mark was set during this run.
    void UnmarkDeleted(int faceId, int catalogueAction);

    std::optional<int> ActionOf(int faceId) const;
    const std::vector<Pair>& Pending() const { return m_pending; }
    const std::vector<Pair>& Saved() const { return m_saved; }

private:
    static Pair* Find(std::vector<Pair>& pairs, int faceId);

    std::vector<Pair> m_pending;
    std::vector<Pair> m_saved;
};
