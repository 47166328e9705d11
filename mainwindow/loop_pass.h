#pragma once
// Work that a text asks for again and again between two passes of the event loop (at each of
// its steps, without returning to the loop), done once when the loop comes round, for the state
// then: nobody sees what the next request would replace before that.
#include <wx/event.h>

class LoopPassOnce {
public:
    // Has `owner`, which holds this, do `work` when the loop comes round, unless it was asked
    // to already and has not yet.
    template <class Work>
    void Ask(wxEvtHandler* owner, Work work)
    {
        if (asked_) return;
        asked_ = true;
        owner->CallAfter([this, work] {
            asked_ = false;
            work();
        });
    }

private:
    bool asked_ = false;
};
