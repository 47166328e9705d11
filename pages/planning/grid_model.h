#pragma once
// What the grid pages show and what an edit of one of their cells does, free of the
// toolkit: a page fills a GridFill from the document and turns an edited cell into a
// GridEdit (a tool posted through the dispatcher, a refusal, or nothing); the grid
// window only copies the one and carries out the other.
#include <cstdint>
#include <string>
#include <vector>

struct List;

enum GridCellLook : int32_t {
    GRID_PLAIN,    // light grey, read-only
    GRID_HEADER,   // dark grey, centred, read-only
    GRID_EDIT,     // white, editable
    GRID_RESERVED, // white, editable, blue text (a name the program gives a meaning)
    GRID_CHECK,    // white, a check box ("1" or empty)
    GRID_VALUE,    // pale grey, read-only: a computed figure
    GRID_ALERT,    // as GRID_VALUE in red: a figure that does not count
    GRID_CHOICE,   // white, one of the cell's choices
};

struct GridCell {
    std::string text;  // UTF-8
    GridCellLook look = GRID_PLAIN;
    std::vector<std::string> choices;  // GRID_CHOICE
};

struct GridFill {
    int32_t rows = 0, columns = 0;
    std::vector<GridCell> cells;  // row by row
    std::vector<int32_t> columnWidths;  // pixels per column, 0 for the grid's own

    void Resize(int32_t r, int32_t c);
    GridCell& At(int32_t r, int32_t c) { return cells[static_cast<size_t>(r) * columns + c]; }
    const GridCell& At(int32_t r, int32_t c) const { return cells[static_cast<size_t>(r) * columns + c]; }
    void Set(int32_t r, int32_t c, const std::string& text, GridCellLook look);
    void SetChoice(int32_t r, int32_t c, const std::string& text, const std::vector<std::string>& choices);
};

// The outcome of an edited cell: run tool (with the point and the posted text and value)
// or show message refusal on the prompt line; neither when the edit means nothing.
struct GridEdit {
    int32_t tool = 0;
    int32_t x = 0, y = 0;
    std::string text;
    double value = 0;
    int32_t refusal = 0;
    int32_t task = -1;  // index of the task made current before the tool runs, -1 for none
};

// Blanks stripped at both ends.
std::string GridTrim(const std::string& text);
// The number a text starts with, as the C library reads a leading number ("12abc" is 12),
// 0 when it starts with none.
double GridNumber(const std::string& text);
// A text the tools can take whole (their buffer holds 255 bytes).
bool GridTextFits(const std::string& text);
// An edit posting tool with the trimmed text and its number.
GridEdit GridPost(int32_t tool, int32_t x, int32_t y, const std::string& text);
GridEdit GridRefuse(int32_t message);

// Message k of the catalogue in the interface language, UTF-8.
std::string GridMessage(int32_t k);
// Item index of a list, null past its end (or for a missing list).
void* GridListItem(const List* list, int32_t index);

// Carries an edit out: the tool runs through the dispatcher as a release, with the text
// and value posted, and the document's current tool is put back afterwards; a refusal
// goes to the prompt line.
void GridEditRun(const GridEdit& edit);
