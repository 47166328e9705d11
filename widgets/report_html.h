#pragma once
// What the report writers share: the character encoder, the report fonts and row
// openings, the number and date formats, and the publication of a finished page.
// Pure: pages are wide strings built here and handed to the report page through a seam.
#include <cstdint>
#include <string>

// Every UTF-16 unit of the text as a decimal character reference ("&#65;"); a character
// beyond the BMP gives its two surrogate references, high first. Nothing passes as it is,
// so no model text can open markup in a report.
std::wstring HtmlEncode(const std::wstring& text);

// Catalogue message k in the interface language, HTML-escaped; empty when missing.
std::wstring ReportEncodedMessage(int32_t k);

// The first attribute value of a record, decoded; empty without attribute values.
std::wstring ReportTag(const void* element);

// "4" in the Arabic interface, "2" otherwise.
const wchar_t* ReportFontSize();
enum ReportColour { REPORT_WHITE, REPORT_GREY, REPORT_BLACK };
// "<FONT FACE='Arial, sans-serif' SIZE=" + size + colour attribute.
std::wstring ReportFont(ReportColour colour);
// The same font with the size kept at 2 in every language.
std::wstring ReportFixedFont(ReportColour colour);
// "<HTML><BODY>" or, in Arabic, "<HTML DIR='RTL'><BODY>"; then the charset line.
std::wstring ReportPageOpening(const wchar_t* arabicOpening = L"<HTML DIR='RTL'><BODY>");

extern const wchar_t* const REPORT_CHARSET;
extern const wchar_t* const REPORT_TABLE;
extern const wchar_t* const REPORT_TITLE_ROW;
extern const wchar_t* const REPORT_SECTION_ROW;
extern const wchar_t* const REPORT_HEADER_ROW;
extern const wchar_t* const REPORT_DATA_ROW;
extern const wchar_t* const REPORT_SUBTOTAL_ROW;

// printf-style formatting in the "C" numeric locale ("%.2f", "%d").
std::wstring ReportNumber(const char* format, double value);
std::wstring ReportInteger(const char* format, long value);
// The calendar date ("%Y-%m-%d", local time) of a day count from the project date;
// the count is truncated toward zero to whole days.
std::wstring ReportDate(double days);

// Stores the page in g_replyBuffer as UTF-8 and shows it through g_ports.showReportPage.
// 1 when stored, 0 when memory ran out (the buffer is then empty).
int32_t PublishReport(const std::wstring& page);
// Gives message 1199, the no-report page, to the report page; g_replyBuffer keeps its text.
void ShowNoReportPage();
// What the schedule's reports show without the tasks they need: "Select the tasks to report
// on in the schedule first; the element report needs exactly one task of the type Operation."
constexpr int32_t MSG_SELECT_TASKS = 1290;

// A one-line banner page holding catalogue message k and a detail after it, encoded like
// every other text: white in a full-width dark grey bar.
std::wstring ReportBannerPage(int32_t message, const std::wstring& detail = std::wstring());
// The banner shown while a request to the plug-in server runs.
std::wstring ReportConnectingPage();

// What a link of the report page does, by its target: empty fetches the page, "script"
// runs script text, any other opens the Information form.
enum ReportLinkAction { LINK_PAGE, LINK_SCRIPT, LINK_FORM };
ReportLinkAction ReportLinkActionOf(const std::wstring& target);
