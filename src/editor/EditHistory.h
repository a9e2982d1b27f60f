#pragma once
// The picture editor's history: every applied change first saves the picture as it was into a temporary file
// (a lossless bitmap, whatever the picture's type) whose record goes on the undo stack; undo and redo save the current
// picture onto the other stack and load the newest record of their own. The files live in a folder of the user's own
// (mode 0700, under the user's cache folder) and are named "~ml<start tick><random><counter>.MLtmp"; each record holds
// its file open while it is on a stack. User-interface thread only.

#include "CString.h"
#include "FileSystem.h"

#include <functional>
#include <memory>
#include <random>
#include <vector>

class CMltImageEntity;

// One history record: a temporary picture file, held open for as long as the record lives.
class EditState {
public:
    explicit EditState(CString path);
    const CString& Path() const { return m_path; }
    // Opens the file for reading and holds it; false when it cannot be opened.
    bool Hold();

private:
    CString m_path;
    CFile m_file;
};

class CEditHistory {
public:
    // The name the current picture carries while it was not loaded from a temporary file.
    static constexpr char16_t kNoEditFile[] = u"MireltoEditImage";

    // folder: where the temporary files go; created private to the user when missing.
    explicit CEditHistory(CString folder);
    CEditHistory(const CEditHistory&) = delete;
    CEditHistory& operator=(const CEditHistory&) = delete;
    ~CEditHistory();

    // The folder of the program's temporary edit files, under the user's cache folder.
    static CString DefaultFolder();
    // Removes the temporary files a run of the program left behind when it ended without cleaning up.
    static void RemoveLeftovers(const CString& folder);

    // alwaysNew false reuses the file the current picture was last loaded from by undo or redo.
    CString MakeTempName(bool alwaysNew);

    // Saves the entity's picture as an undo record and drops the redo records; false when it could not be saved,
    // with the stacks unchanged.
    bool PushUndoState(const CMltImageEntity& entity);
    // Brings back the newest undo (redo) record into the entity after saving the current picture onto the other
    // stack. False, with nothing changed, when the stack is empty or a file cannot be written or read.
    bool Undo(CMltImageEntity& entity);
    bool Redo(CMltImageEntity& entity);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }

    // Loads the state before the first change into the entity while its picture is still listed (the entity is
    // emptied otherwise), then clears the history, resets the names and deletes the temporary files.
    void UndoAll(CMltImageEntity& entity, const std::function<bool(int pictureId)>& isPictureShown);
    // Destroys every record of both stacks; their files stay on disk.
    void Clear();
    // Deletes every temporary file of the folder; false after one could not be deleted (the rest stay).
    bool DeleteTempFiles();

    const CString& Folder() const { return m_folder; }

private:
    using Stack = std::vector<std::unique_ptr<EditState>>;
    // Saves the entity into a record made with the name rule given; null when it could not be saved.
    std::unique_ptr<EditState> SaveState(const CMltImageEntity& entity, bool alwaysNew);
    bool Step(CMltImageEntity& entity, Stack& from, Stack& to);
    // Reads the state's file into the entity. With savedCurrent, the file that now holds the entity's picture, the
    // file is read into the picture's own memory, as fresh memory for a large picture costs more than the reading;
    // a failed read then brings the picture back from savedCurrent.
    static bool LoadState(CMltImageEntity& entity, const EditState& state, const EditState* savedCurrent);

    CString m_folder;
    Stack m_undo;
    Stack m_redo;
    CString m_editFileName{kNoEditFile};
    long m_startTick = 0;
    int m_counter = 0;
    std::minstd_rand m_random;
};
