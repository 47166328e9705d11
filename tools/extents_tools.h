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

// Form and query values percent-encoded: everything but letters, digits and "-_.~", so
// that blanks, "&", "=", non-ASCII bytes and line ends stay inside their field.
std::string WebFormEncode(const std::string& value);
// The head every form body of the web plug-in starts with: "__0=1" + user + "&__1=0&__2="
// + kind (0 related information, 1 record) + "&__3=" + key + "&__4=" + value + "&__5=" +
// language, the texts form-encoded.
std::string WebFormHead(const std::string& user, int32_t kind, const std::string& key, const std::string& value,
                        int32_t language);
// The related-information form of the element: the current user, the element's group,
// its first attribute value and the interface language, each value form-encoded.
std::string WebQueryBody(const ElementHeader* element);
// Sends that form while the web plug-in is enabled; does nothing otherwise.
void PostWebQuery(const ElementHeader* element);
