#pragma once
// The status services: the prompt line, the pointer and scale read-outs, the progress
// gauge and the key state, as the kernel reaches them through g_services.
#include <cstdint>

#include <wx/string.h>

#include "mainwindow/status_bar.h"

struct Vec4;

// Points every service of the shell (prompt line, read-out, progress, key state, view
// refresh, inspector refresh, raster pictures) at the interface.
void InstallInterfaceServices();

// Field 1 of the main window's status bar: the message, one blank and the UTF-8 text, as the
// user's own or, written while a peer's text runs, as the peer's.
void DeskShowPrompt(int32_t message, const char* text);
// A peer's text of a shared session (or a text from outside of no known source) is under
// evaluation, with what it sets off while it runs: what it writes is not the user's.
bool PromptFromPeer();
// Fields 2 to 4: the pointer position in the units of the active view kind.
void DeskShowPointerReadout(const Vec4* point);
// Field 4: the drawing scale of the plan or facade view (ZoomScaleReadout).
void ShowZoomScale();
// The progress gauge of the status bar.
void DeskShowProgress(int32_t percent);
// 1 while Ctrl (0), Escape (1) or Shift (2) is held at this instant, else 0.
int32_t KeyboardIsKeyDown(int32_t which);
