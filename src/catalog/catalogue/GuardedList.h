#pragma once
// A queue of records with a lock of its own, through which the catalogue's threads hand work to each other.
// Every operation holds the lock for that one list operation only, and records are copied in and out, so no
// record memory is shared between threads and nobody holds the lock while working on a record.

#include <algorithm>
#include <deque>
#include <iterator>
#include <mutex>
#include <vector>

template <typename Record>
class CGuardedList {
public:
    CGuardedList() = default;
    CGuardedList(const CGuardedList&) = delete;
    CGuardedList& operator=(const CGuardedList&) = delete;
    virtual ~CGuardedList() = default;

    void Append(Record record)
    {
        std::lock_guard lock(m_lock);
        m_records.push_back(std::move(record));
    }

    // Appends the records in their order under one hold of the lock.
    void AppendAll(std::vector<Record>&& records)
    {
        std::lock_guard lock(m_lock);
        m_records.insert(
            m_records.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    }

    // Moves the front record into out; false, with out and the queue unchanged, when the queue is empty.
    bool Take(Record& out)
    {
        std::lock_guard lock(m_lock);
        if (m_records.empty())
            return false;
        out = std::move(m_records.front());
        m_records.pop_front();
        return true;
    }

    // Moves the first record the predicate holds for into out; false, with out unchanged, when there is none. The
    // predicate runs under the queue's lock and must not take another.
    template <typename Predicate>
    bool TakeFirst(Record& out, Predicate predicate)
    {
        std::lock_guard lock(m_lock);
        const auto found = std::find_if(m_records.begin(), m_records.end(), predicate);
        if (found == m_records.end())
            return false;
        out = std::move(*found);
        m_records.erase(found);
        return true;
    }

    int GetCount() const
    {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_records.size());
    }

    void RemoveAll()
    {
        std::lock_guard lock(m_lock);
        m_records.clear();
    }

    // Removes the records the predicate holds for; it runs under the queue's lock and must not take another.
    template <typename Predicate>
    void RemoveIf(Predicate predicate)
    {
        std::lock_guard lock(m_lock);
        std::erase_if(m_records, predicate);
    }

    // A copy of the records, front first, for readers that walk the queue without taking from it.
    std::vector<Record> Snapshot() const
    {
        std::lock_guard lock(m_lock);
        return {m_records.begin(), m_records.end()};
    }

private:
    mutable std::mutex m_lock;
    std::deque<Record> m_records;
};
