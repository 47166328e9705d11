#pragma once
// The boolean-operation and part pickers as data: the pictures of the four operations,
// the labels and thumbnails of the library parts, and the values a pick stores for the
// boolean tool (g_booleanOp) and the part tool (g_currentPart).
#include <cstdint>
#include <string>
#include <vector>

struct PartRecord;

constexpr int32_t PICKER_ICON_SIZE = 64;
constexpr int32_t BOOLEAN_OPERATIONS = 4;  // intersection, subtraction, union, exclusion

// Message number of an operation's label; intersection's for an unknown operation.
int32_t BooleanPickerMessage(int32_t op);
// The picture of an operation, 64 x 64 red, green, blue, alpha bytes, rows from the top:
// two overlapping plates in perspective on a transparent ground, the area the operation
// keeps light grey, the rest dark. An unknown operation gets intersection's picture.
std::vector<uint8_t> BooleanPicture(int32_t op);
// The greys of the pictures: a plate's top where it is kept and where it is taken away.
constexpr uint8_t BOOLEAN_KEPT_GREY = 208;
constexpr uint8_t BOOLEAN_REMOVED_GREY = 96;
// The item to mark for the stored operation: itself when it is one of the four, else -1.
int32_t BooleanPickerSelection(int32_t stored);

// A part's label: its UTF-8 name taken as a file path, without folder (either slash) and
// extension.
std::wstring PartPickerLabel(const char* name);
// A copy of a part's 64 x 64 red, green, blue thumbnail; white when it has none.
std::vector<uint8_t> PartPickerThumbnail(const PartRecord* part);
// g_currentPart for a wanted index and a library of `count` parts: within 0..count - 1,
// and 0 for an empty library.
int32_t PartPickerIndex(int32_t wanted, int32_t count);
