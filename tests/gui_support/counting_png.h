#pragma once
// The PNG decoder, counting the pictures it decodes: the raster tests check that a picture
// is read from its header first and decoded once, or not at all.
#include <wx/image.h>

class CountingPngHandler : public wxPNGHandler {
public:
    static int& Decodes()
    {
        static int decodes = 0;
        return decodes;
    }
    bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int index) override
    {
        ++Decodes();
        return wxPNGHandler::LoadFile(image, stream, verbose, index);
    }
};

// Stands in for the PNG decoder while it lives; the toolkit keeps one handler per name.
struct CountingPng {
    CountingPng()
    {
        wxImage::RemoveHandler("PNG file");
        wxImage::AddHandler(new CountingPngHandler);
        CountingPngHandler::Decodes() = 0;
    }
    ~CountingPng()
    {
        wxImage::RemoveHandler("PNG file");
        wxImage::AddHandler(new wxPNGHandler);
    }
};
