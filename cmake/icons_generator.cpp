// Build-time tool: turns the icon files (XPM pictures, one per file) into the source of
// the constant line arrays that the toolbars and the tools pane decode, and the header
// that declares them. It stops the build, naming the file, on a picture that would not
// decode to what its values line says.
//
//   icons_generator <output.cpp> <output.h> <icon.xpm>...
//
// The array of "phase_shift.xpm" is g_iconPhaseShift: the file name, lower case words
// joined by '_', gives the name. Only the quoted lines of a file count; comments and the
// C declaration around them are skipped.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Icon {
    std::string name;
    std::vector<std::string> lines;  // unescaped
};

// "phase_shift" -> "PhaseShift"; empty when the stem is not lower-case words and digits.
std::string ArrayName(const std::string& stem)
{
    std::string name;
    bool upper = true;
    for (char c : stem) {
        if (c == '_') {
            if (upper) return std::string();
            upper = true;
            continue;
        }
        if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)))
            return std::string();
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return upper ? std::string() : name;
}

std::string Stem(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string extension = ".xpm";
    if (file.size() <= extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension))
        return std::string();
    return file.substr(0, file.size() - extension.size());
}

// The quoted lines of an XPM file, outside comments; an empty string or the reason the
// file is refused.
std::string ReadLines(const std::string& text, std::vector<std::string>* lines)
{
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) return "a comment is not closed";
            i = end + 2;
            continue;
        }
        if (text[i] != '"') {
            ++i;
            continue;
        }
        std::string line;
        bool closed = false;
        for (++i; i < text.size(); ++i) {
            char c = text[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (c == '\n') break;
            if (c == '\\') {
                if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"'))
                    return "only \\\\ and \\\" may be escaped";
                c = text[++i];
            }
            line += c;
        }
        if (!closed) return "a quoted line has no closing double quote";
        lines->push_back(line);
    }
    return std::string();
}

// Whether the lines make a picture as its values line describes it.
std::string CheckPicture(const std::vector<std::string>& lines)
{
    if (lines.empty()) return "no quoted lines";
    int width = 0, height = 0, colours = 0, chars = 0;
    std::istringstream values(lines[0]);
    if (!(values >> width >> height >> colours >> chars) || width <= 0 || height <= 0 || colours <= 0 ||
        chars <= 0 || chars > 2)
        return "the values line must give a width, a height, a colour count and 1 or 2 characters per pixel";
    if (lines.size() != static_cast<size_t>(1 + colours + height))
        return "the values line announces " + std::to_string(colours) + " colours and " + std::to_string(height) +
               " rows, the file holds " + std::to_string(lines.size() - 1) + " lines after it";
    std::map<std::string, int> codes;
    int transparent = 0;
    for (int c = 0; c < colours; ++c) {
        const std::string& line = lines[1 + c];
        std::string key, value;
        std::istringstream rest(line.size() > static_cast<size_t>(chars) ? line.substr(chars) : std::string());
        if (!(rest >> key >> value)) return "colour line " + std::to_string(c + 1) + " has no key and value";
        if (!codes.emplace(line.substr(0, chars), c).second)
            return "colour line " + std::to_string(c + 1) + " repeats a pixel code";
        if (value == "None") ++transparent;
    }
    if (transparent != 1) return "an icon has exactly one transparent colour (None)";
    for (int y = 0; y < height; ++y) {
        const std::string& row = lines[1 + colours + y];
        if (row.size() != static_cast<size_t>(width * chars))
            return "row " + std::to_string(y + 1) + " is not " + std::to_string(width) + " pixels wide";
        for (size_t x = 0; x < row.size(); x += chars) {
            if (!codes.count(row.substr(x, chars)))
                return "row " + std::to_string(y + 1) + " uses a pixel code that no colour line gives";
        }
    }
    return std::string();
}

std::string Literal(const std::string& line)
{
    std::string out = "\"";
    for (char c : line) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Written beside the target and renamed, so that a failed run leaves no half file that
// the build would take as up to date.
bool WriteFile(const std::string& target, const std::string& text)
{
    std::string temporary = target + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) {
            std::fprintf(stderr, "%s: error: cannot write the generated icons\n", temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "%s: error: cannot replace the generated icons\n", target.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <output.cpp> <output.h> <icon.xpm>...\n", argv[0]);
        return 2;
    }
    std::vector<Icon> icons;
    std::map<std::string, std::string> seen;
    int errors = 0;
    auto refuse = [&](const std::string& path, const std::string& why) {
        std::fprintf(stderr, "%s: error: %s\n", path.c_str(), why.c_str());
        ++errors;
    };
    for (int a = 3; a < argc; ++a) {
        const std::string path = argv[a];
        const std::string name = ArrayName(Stem(path));
        if (name.empty()) {
            refuse(path, "an icon file is named in lower-case words joined by '_', ending in .xpm");
            continue;
        }
        if (!seen.emplace(name, path).second) {
            refuse(path, "gives the same array name as " + seen[name]);
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            refuse(path, "cannot open the file");
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        Icon icon{name, {}};
        std::string error = ReadLines(text.str(), &icon.lines);
        if (error.empty()) error = CheckPicture(icon.lines);
        if (!error.empty()) {
            refuse(path, error);
            continue;
        }
        icons.push_back(icon);
    }
    if (errors) {
        std::fprintf(stderr, "icons not generated: %d error(s)\n", errors);
        return 1;
    }

    std::ostringstream header, source;
    header << "// Generated at build time from resources/icons/*.xpm; edit those files, not this one.\n"
           << "#pragma once\n\n";
    source << "// Generated at build time from resources/icons/*.xpm; edit those files, not this one.\n"
           << "#include \"icon_data.h\"\n";
    for (const Icon& icon : icons) {
        header << "extern const char* const g_icon" << icon.name << "[];\n";
        source << "\nconst char* const g_icon" << icon.name << "[] = {\n";
        for (const std::string& line : icon.lines) source << "    " << Literal(line) << ",\n";
        source << "};\n";
    }
    return WriteFile(argv[1], source.str()) && WriteFile(argv[2], header.str()) ? 0 : 1;
}
