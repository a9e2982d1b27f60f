#pragma once
// Compaction moves the records of the blob files and commits their new places run by run. A record written
// meanwhile, by any thread, could land where a record is about to be moved, or in a free range the compaction
// is about to forget. So every catalogue transaction passes this gate as it begins (a blob is only ever written
// inside one), and compaction holds the gate shut for its whole run: the transactions of other threads wait for
// it, those of its own thread go on.

class CBlobWriteGate {
public:
    // The passage of one transaction, until it ends. While another thread holds the gate it waits as long as a
    // statement waits for a busy database, then throws the access layer's exception ("database is busy").
    class CPassage {
    public:
        CPassage();
        CPassage(const CPassage&) = delete;
        CPassage& operator=(const CPassage&) = delete;
        ~CPassage();

    private:
        bool m_counted = false;
    };

    // The gate shut by the calling thread (a hold inside another of the same thread adds nothing). Waits for the
    // transactions under way to end; throws the access layer's exception ("database is busy") when they do not
    // within the thread's wait for a busy database, or when another thread holds the gate.
    class CHold {
    public:
        CHold();
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;
        ~CHold();

    private:
        bool m_owner = false;
    };
};
