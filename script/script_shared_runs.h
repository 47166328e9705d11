#pragma once
// Whether the document changes of the user's run under way are refused now: a procedure of
// the user's, or a text the user runs, while the document is shared (each says
// SCRIPT_CHANGE_WHILE_CONNECTED and changes nothing; script/script_runner.cpp).
bool ScriptUserChangesRefused();
