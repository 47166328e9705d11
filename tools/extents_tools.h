#pragma once
// Two tools that change no model data: view to extents (57) fits the active view to the
// selection it shows, or to everything it shows; information (58) asks the web plug-in
// server about the element under the pointer.
#include <cstdint>
#include <string>

struct ElementHeader;

void ToolViewToExtents();
void ToolInformation();
void ExtentsToolsReset();

// The related-information form of the element: the current user, the element's group,
// its first attribute value and the interface language, each value form-encoded.
std::string WebQueryBody(const ElementHeader* element);
// Sends that form while the web plug-in is enabled; does nothing otherwise.
void PostWebQuery(const ElementHeader* element);
