// mlt_rc: compiles resource scripts into C++ sources.
//
//   mlt_rc strings <table function> <output.cpp> <script>...
//       the string tables of the scripts, as a CStringTable returned by the named function;
//   mlt_rc module <module function> <table function> <output.cpp> <data folder> <script>...
//       the dialog templates, menus, accelerator tables and binary resources of the scripts (files looked up in
//       the data folder), as a CResourceModule returned by the named function, with the named string table.
//
// The output is plain ASCII and written only when it changes, so that an unchanged script rebuilds nothing.

#include "ResourceScript.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

using mlt::rc::Binary;
using mlt::rc::BinaryKind;
using mlt::rc::MenuEntry;
using mlt::rc::Script;

// The flag of a menu template's last item of a level.
constexpr unsigned kMenuTemplateEnd = 0x0080;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw mlt::rc::ScriptError("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteIfChanged(const std::string& path, const std::string& text)
{
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::ostringstream bytes;
            bytes << old.rdbuf();
            if (bytes.str() == text)
                return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw mlt::rc::ScriptError("cannot write " + path);
}

// A UTF-16 literal in ASCII: non-ASCII characters as universal character names (surrogate pairs joined),
// control characters as three-digit octal escapes.
std::string Literal(const std::u16string& text)
{
    std::string out = "u\"";
    char buffer[16];
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(c));
            out += buffer;
        } else if (c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out + "\"";
}

std::string Hex(unsigned long value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%lX", value);
    return buffer;
}

std::string StringTableSource(const Script& script, const std::string& function)
{
    std::ostringstream out;
    out << "// Written by mlt_rc from the resource scripts; do not edit.\n"
        << "#include \"StringTable.h\"\n\nnamespace {\nconstexpr StringResource kStrings[] = {\n";
    for (const auto& [id, text] : script.strings)
        out << "    {" << id << ", " << Literal(text) << "},\n";
    if (script.strings.empty())
        out << "    {0, u\"\"},\n";
    out << "};\n} // namespace\n\nconst CStringTable& " << function << "()\n{\n"
        << "    static constexpr CStringTable table{std::span<const StringResource>(kStrings"
        << (script.strings.empty() ? ", 0" : "") << ")};\n    return table;\n}\n";
    return out.str();
}

const char* KindName(BinaryKind kind)
{
    switch (kind) {
    case BinaryKind::Bitmap:
        return "ResourceKind::Bitmap";
    case BinaryKind::Gif:
        return "ResourceKind::Gif";
    case BinaryKind::Cursor:
        return "ResourceKind::Cursor";
    case BinaryKind::Icon:
        return "ResourceKind::Icon";
    case BinaryKind::Png:
        return "ResourceKind::Png";
    case BinaryKind::Ico:
        return "ResourceKind::Ico";
    case BinaryKind::Wave:
        return "ResourceKind::Wave";
    }
    return "";
}

// A menu's items in template order: each pop-up's items after it, the last of each level marked.
void WriteMenuItems(std::ostringstream& out, const std::vector<MenuEntry>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuEntry& item = items[i];
        const unsigned flags = item.flags | (i + 1 == items.size() ? kMenuTemplateEnd : 0);
        out << "    {" << Hex(flags) << ", " << item.id << ", " << Literal(item.text) << "},\n";
        WriteMenuItems(out, item.items);
    }
}

// A span of the named array, or an empty one.
std::string SpanOf(const char* type, const std::string& array, bool empty)
{
    return std::string("std::span<const ") + type + ">(" + array + (empty ? ", 0" : "") + ")";
}

std::string ModuleSource(
    const Script& script, const std::string& function, const std::string& tableFunction, const std::string& dataDir)
{
    std::ostringstream out;
    out << "// Written by mlt_rc from the resource scripts; do not edit.\n"
        << "#include \"ResourceModule.h\"\n\nconst CStringTable& " << tableFunction << "();\n\nnamespace {\n\n";

    std::vector<Binary> binaries = script.binaries;
    std::sort(binaries.begin(), binaries.end(),
        [](const Binary& a, const Binary& b) { return std::make_pair(a.kind, a.id) < std::make_pair(b.kind, b.id); });
    for (size_t n = 0; n < binaries.size(); ++n) {
        const std::string bytes = ReadFile(dataDir + "/" + binaries[n].fileName);
        out << "// " << binaries[n].fileName << "\nconstexpr unsigned char kData" << n << "[] = {";
        for (size_t i = 0; i < bytes.size(); ++i) {
            out << (i % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
        }
        out << "\n};\n\n";
    }
    out << "constexpr BinaryResource kBinaries[] = {\n";
    for (size_t n = 0; n < binaries.size(); ++n) {
        out << "    {" << KindName(binaries[n].kind) << ", " << binaries[n].id << ", kData" << n << ", {"
            << binaries[n].hotSpotX << ", " << binaries[n].hotSpotY << "}},\n";
    }
    if (binaries.empty())
        out << "    {ResourceKind::Bitmap, 0, {}, {}},\n";
    out << "};\n\n";

    for (const auto& [id, dialog] : script.dialogs) {
        out << "constexpr DialogItemTemplate kItems" << id << "[] = {\n";
        for (const auto& item : dialog.items) {
            out << "    {" << item.id << ", " << Literal(item.className) << ", " << Literal(item.text) << ", "
                << item.imageId << ", " << Hex(item.style) << ", " << Hex(item.exStyle) << ", " << item.x << ", "
                << item.y << ", " << item.cx << ", " << item.cy << "},\n";
        }
        if (dialog.items.empty())
            out << "    {0, u\"\", u\"\", 0, 0, 0, 0, 0, 0, 0},\n";
        out << "};\n\n";
    }
    out << "constexpr DialogTemplate kDialogs[] = {\n";
    for (const auto& [id, dialog] : script.dialogs) {
        out << "    {" << id << ", " << Hex(dialog.style) << ", " << Hex(dialog.exStyle) << ", " << dialog.x << ", "
            << dialog.y << ", " << dialog.cx << ", " << dialog.cy << ", " << Literal(dialog.caption) << ", "
            << Literal(dialog.fontName) << ", " << dialog.pointSize << ", "
            << SpanOf("DialogItemTemplate", "kItems" + std::to_string(id), dialog.items.empty()) << ", "
            << Literal(dialog.className) << "},\n";
    }
    if (script.dialogs.empty())
        out << "    {0, 0, 0, 0, 0, 0, 0, u\"\", u\"\", 0, {}, u\"\"},\n";
    out << "};\n\n";

    for (const auto& [id, menu] : script.menus) {
        out << "constexpr MenuItemTemplate kMenu" << id << "[] = {\n";
        WriteMenuItems(out, menu.items);
        out << "};\n\n";
    }
    out << "constexpr MenuTemplate kMenus[] = {\n";
    for (const auto& [id, menu] : script.menus)
        out << "    {" << id << ", kMenu" << id << "},\n";
    if (script.menus.empty())
        out << "    {0, {}},\n";
    out << "};\n\n";

    for (const auto& [id, table] : script.accelerators) {
        out << "constexpr AcceleratorTemplate kAccelerators" << id << "[] = {\n";
        for (const auto& entry : table.entries)
            out << "    {" << Hex(entry.flags) << ", " << entry.key << ", " << entry.command << "},\n";
        if (table.entries.empty())
            out << "    {0, 0, 0},\n";
        out << "};\n\n";
    }
    out << "constexpr AcceleratorTableTemplate kAcceleratorTables[] = {\n";
    for (const auto& [id, table] : script.accelerators) {
        out << "    {" << id << ", "
            << SpanOf("AcceleratorTemplate", "kAccelerators" + std::to_string(id), table.entries.empty()) << "},\n";
    }
    if (script.accelerators.empty())
        out << "    {0, {}},\n";
    out << "};\n\n} // namespace\n\nconst CResourceModule& " << function << "()\n{\n"
        << "    static const CResourceModule module{" << tableFunction << "(), "
        << SpanOf("BinaryResource", "kBinaries", binaries.empty()) << ", "
        << SpanOf("DialogTemplate", "kDialogs", script.dialogs.empty()) << ", "
        << SpanOf("MenuTemplate", "kMenus", script.menus.empty()) << ", "
        << SpanOf("AcceleratorTableTemplate", "kAcceleratorTables", script.accelerators.empty())
        << "};\n    return module;\n}\n";
    return out.str();
}

Script ReadScripts(const std::vector<std::string>& paths)
{
    Script script;
    for (const std::string& path : paths)
        mlt::rc::ParseScript(ReadFile(path), path, script);
    return script;
}

int Usage()
{
    std::cerr << "usage: mlt_rc strings <table function> <output.cpp> <script>...\n"
                 "       mlt_rc module <module function> <table function> <output.cpp> <data folder> <script>...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 4 && args[0] == "strings") {
            const Script script = ReadScripts({args.begin() + 3, args.end()});
            WriteIfChanged(args[2], StringTableSource(script, args[1]));
            return 0;
        }
        if (args.size() >= 6 && args[0] == "module") {
            const Script script = ReadScripts({args.begin() + 5, args.end()});
            WriteIfChanged(args[3], ModuleSource(script, args[1], args[2], args[4]));
            return 0;
        }
    } catch (const std::exception& error) {
        std::cerr << "mlt_rc: " << error.what() << '\n';
        return 1;
    }
    return Usage();
}
