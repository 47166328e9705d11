#pragma once
// The record a creation tool is drawing between its press and its release, and the
// transaction that inserted it at the press.
#include <cstdint>

struct Transaction;

// What every creation tool answers while the document is shared: the connected client
// keeps its model as the server's texts make it, so nothing is created locally.
constexpr int32_t CREATION_WHILE_CONNECTED = 1343;

struct PendingCreation {
    void* record = nullptr;
    Transaction* t = nullptr;

    // Records the insertion of r as a transaction of the type (with the record that was
    // current before as its value, when given), pushes and applies it; r is pending from
    // then on. Without memory for the transaction r is destroyed and nothing is pending.
    void Record(int32_t type, void* r, void* previous = nullptr);
    // The same without the done message: for a gesture whose release may still refuse what
    // the press made, so that nothing is said to be done before it is.
    void RecordQuietly(int32_t type, void* r);
    // Whether a record is pending and its insertion still the journal's newest entry (a
    // new document or an undo in between ends the gesture).
    bool Live() const;
    template <typename T>
    T* As() const { return static_cast<T*>(record); }
    // The release: a sound result writes the done message (0: none); otherwise the
    // refusal message is written and the insertion is withdrawn from the model and the
    // journal. Nothing is pending afterwards.
    void Finish(bool sound, int32_t doneMessage, int32_t refusedMessage);
    void Forget()
    {
        record = nullptr;
        t = nullptr;
    }
};
