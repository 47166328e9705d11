#include "widgets/texts.h"

#include "model/messages.h"

wxString MessageText(int32_t index)
{
    const wchar_t* text = GetMessageRaw(index);
    return text ? wxString(text) : wxString();
}

wxString TextFromUtf8(const char* utf8) { return wxString::FromUTF8(utf8 ? utf8 : ""); }

std::string TextToUtf8(const wxString& text) { return text.utf8_str().data(); }
