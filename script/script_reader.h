#pragma once
// The reader: turns the text at the reader's place (g_scriptText, g_scriptReadPos)
// into one expression and leaves the place after it.
#include "script/script_cell.h"

// The expression read, the empty list after the errors that go on, or null after the
// errors that end the text.
ScriptCell* ScriptRead();

void ScriptSkipBlanks();
wchar_t ScriptPeek();
bool ScriptIsDelimiter(wchar_t c);
bool ScriptIsInitial(wchar_t c);
bool ScriptIsSubsequent(wchar_t c);
// White space, and the marks that only set the direction of the text around them (left-to-
// right and right-to-left marks, embeddings, overrides and isolates), which text copied
// from a right-to-left window carries.
bool ScriptIsBlank(wchar_t c);
bool ScriptIsDirectionMark(wchar_t c);
bool ScriptIsDigit(wchar_t c);
bool ScriptIsAlpha(wchar_t c);
ScriptCell* ScriptReadPair();
ScriptCell* ScriptReadCharacter();
// The value of a decimal number text (digits, points, an exponent) in the "C" locale,
// as far as it forms a number; beyond the range of doubles it is infinite.
double ScriptParseDecimal(const char* text);
void ScriptEatExpected(const wchar_t* text);
void ScriptExpectDelimiter();

// Token limit of symbols and strings: at most this many characters minus one.
constexpr int32_t SCRIPT_TOKEN_SIZE = 1000;
