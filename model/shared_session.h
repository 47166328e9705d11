#pragma once
// While the document is shared with the collaboration server, it changes only through the
// session: the texts the server sends (a peer's, or the user's own sent and returned) are
// what every copy applies alike. A change made here in any other way (a tool, a page, a
// script the user runs) would stay on this copy alone, and a peer's later texts, undo
// included, would then act on different documents. This is the one test every such change
// asks: while it holds, the change is refused, said, and nothing is changed.
#include <cstdint>

// "Disconnect from server": what a refused change says on the prompt line.
constexpr int32_t SHARED_CHANGE_REFUSED = 33;

// True when the document is connected and no text of the session is being applied here.
bool SharedChangeWouldPart();
// SharedChangeWouldPart, and when it holds, the refusal said on the prompt line.
bool SharedChangeRefused();

// A date no copy's clock gives (year, month, day).
constexpr int32_t SHARED_SESSION_DATE[3] = {2000, 1, 1};
// Makes the new document a shared session starts from the same on every copy: a new
// document takes its site's date and the project's start date from this copy's clock,
// which another copy may read as another day; both become SHARED_SESSION_DATE.
void SharedSessionDocumentBegins();

// Held by the collaboration client while it applies a text the server sent.
class SessionTextApplied {
public:
    SessionTextApplied();
    ~SessionTextApplied();
    SessionTextApplied(const SessionTextApplied&) = delete;
    SessionTextApplied& operator=(const SessionTextApplied&) = delete;
};
