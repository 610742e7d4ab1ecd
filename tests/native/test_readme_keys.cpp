// The README's table of keys, menu items and toolbar buttons against what the
// reader has: the menu and accelerator table of resources/app.rc (ids from
// resources/app_ids.h), the toolbar's buttons (app/startup_win32.cpp), the
// keys the panes answer (KeyMove) and the few keys the window procedure
// handles itself. A key, item or button without its row fails, and so does
// a row that names something the reader does not have.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/pane_layout.h"
#include "resources/app_ids.h"
#include "settings/settings_store.h"

namespace {

// The sign is spelled as UTF-8 bytes because the README is read as raw bytes and paths are
// compared byte for byte. The spaces on both sides are part of the match.
const std::string kPathSeparator = " \xE2\x80\xBA ";  // " › " between a popup and its item
// ReadTable compares a whole trimmed line with this, so a reworded heading in the README needs the
// same change here.
const char kTableHeading[] = "### Keys, menus and toolbar";

// The path is the key that joins a menu item to its README row, so it is built from labels with
// their "&" marks removed.
struct MenuItem {
    std::string path;  // "Go › Search Again"
    unsigned command;
    // Empty when the item's text has neither mark; TableProblems then expects nothing of the row's
    // keys on its account.
    std::string keyText;  // what the item shows after "\b" or "\t"
};

// Keys are compared as plain strings, so the modifiers have one fixed order, Ctrl, Alt, Shift, and
// the README must write them the same way.
struct KeyBinding {
    std::string key;   // "Ctrl+F", "Shift+F3", "Page Down"
    unsigned command;  // 0: a key that moves or zooms, no command
    std::string from;  // where it was found, for the messages
};

struct Button {
    // Counted over all the entries found in the table, including one whose command is unknown.
    int position;  // from 1, left to right
    unsigned command;
};

// The readers below append to one of these. What they can't resolve goes to problems instead of
// being dropped, and TableProblems starts its own list from there, so a half-read source fails the
// test.
struct ReaderKeys {
    std::vector<MenuItem> menu;
    std::vector<KeyBinding> keys;
    std::vector<Button> toolbar;
    std::vector<std::string> problems;  // what could not be read
};

// One table row after the cells are split. The keys and menu paths may be several or none, and the
// button is a single number.
struct Row {
    int line;
    std::vector<std::string> keys;
    std::vector<std::string> menu;
    int button;  // 0: none
    std::string what;
};

// A file that can't be opened gives an empty string and no error here. It shows up later, as a
// menu, toolbar or table that was not found.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(KELVAR_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drops the "\r" of CRLF files, which a binary read keeps. Line k of the text is element k - 1,
// and ReadTable relies on this for the line numbers in its messages.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// A blank string gives no parts at all, so an empty Key cell means no keys and not one key named
// "". Otherwise empty parts are kept: "| a | b |" split by "|" gives "", "a", "b", "", which is
// why a row of four cells has six parts.
std::vector<std::string> Split(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    if (Trim(s).empty()) return parts;
    size_t from = 0;
    for (size_t at; (at = s.find(by, from)) != std::string::npos; from = at + by.size())
        parts.push_back(Trim(s.substr(from, at - from)));
    parts.push_back(Trim(s.substr(from)));
    return parts;
}

// --- the resources ---

struct Token {
    // Tells the string "C" from the bare name C; the readers go by it to recognise separators,
    // braces and key names.
    bool quoted;
    std::string text;
};

// One .rc line as quoted strings, names and numbers, and braces; a "//"
// outside a string ends it.
std::vector<Token> Tokens(const std::string& line) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        // Strings are consumed whole by the branch below, so a "//" inside one does not get here.
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        if (c == '"') {
            std::string text;
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"') {
                    // Two quotes in a row stand for one quote inside the string; a single one ends
                    // it. A string left open runs to the end of the line.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        text += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                // The escapes become real characters, so ReadMenu can look for an actual backspace
                // or tab. An escape other than b, t or n yields the character after the backslash.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    text += e == 'b' ? '\b' : e == 't' ? '\t' : e == 'n' ? '\n' : e;
                    continue;
                }
                text += line[i];
            }
            tokens.push_back({true, text});
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_'))
                ++j;
            tokens.push_back({false, line.substr(i, j - i)});
            i = j;
        } else {
            // Commas and other punctuation vanish here, so the fields of a statement sit next to
            // each other: VK_F3, IDM_SEARCH, VIRTKEY is three tokens with indexes 0 to 2.
            if (c == '{' || c == '}') tokens.push_back({false, std::string(1, c)});
            ++i;
        }
    }
    return tokens;
}

// Looks at the first token alone, so a block must open at the start of a line of its own. The
// quoted check keeps a string "BEGIN" from counting.
bool Opens(const std::vector<Token>& t) {
    return !t.empty() && !t[0].quoted && (t[0].text == "BEGIN" || t[0].text == "{");
}
bool Closes(const std::vector<Token>& t) {
    return !t.empty() && !t[0].quoted && (t[0].text == "END" || t[0].text == "}");
}

std::map<std::string, unsigned> ReadIds(const std::string& header) {
    std::map<std::string, unsigned> ids;
    // Takes decimal values. The closing \b makes a hex value such as 0x10 fail to match instead of
    // being read as 0; a name left out this way is then reported as an unknown command where it is
    // used.
    const std::regex define(R"(^\s*#define\s+(\w+)\s+(\d+)\b)");
    for (const std::string& line : Lines(header)) {
        std::smatch m;
        if (std::regex_search(line, m, define)) ids[m[1]] = static_cast<unsigned>(std::stoul(m[2]));
    }
    return ids;
}

// Accepts a number as it stands or a name from the ids, since a resource may use either. On false
// *command is untouched, and the callers turn that into a problem.
bool Command(const std::map<std::string, unsigned>& ids, const std::string& token, unsigned* command) {
    if (!token.empty() && std::isdigit(static_cast<unsigned char>(token[0]))) {
        *command = static_cast<unsigned>(std::stoul(token));
        return true;
    }
    auto it = ids.find(token);
    if (it == ids.end()) return false;
    *command = it->second;
    return true;
}

// The names the README gives the virtual keys, by code and by windows.h name.
struct VirtualKey {
    unsigned code;
    const char* macro;
    const char* name;
};
// Keys whose README name can't be computed from the code. Function keys, digits and letters are
// not listed, because the two functions below derive them.
constexpr VirtualKey kVirtualKeys[] = {
    {0x08, "VK_BACK", "Backspace"},  {0x09, "VK_TAB", "Tab"},        {0x0D, "VK_RETURN", "Enter"},
    {0x1B, "VK_ESCAPE", "Esc"},      {0x20, "VK_SPACE", "Space"},    {0x21, "VK_PRIOR", "Page Up"},
    {0x22, "VK_NEXT", "Page Down"},  {0x23, "VK_END", "End"},        {0x24, "VK_HOME", "Home"},
    {0x25, "VK_LEFT", "Left"}, {0x26, "VK_UP", "Up"},    {0x27, "VK_RIGHT", "Right"},
    {0x28, "VK_DOWN", "Down"}, {0x2D, "VK_INSERT", "Insert"},  {0x2E, "VK_DELETE", "Delete"},
    {0x6B, "VK_ADD", "Num +"},       {0x6D, "VK_SUBTRACT", "Num -"}, {0xBB, "VK_OEM_PLUS", "="},
    {0xBD, "VK_OEM_MINUS", "-"},
};

// Used for accelerators given by character or number and for the codes KeyMove answers. An empty
// result means there is no name, which the callers report.
std::string VirtualKeyName(unsigned code) {
    for (const VirtualKey& k : kVirtualKeys)
        if (k.code == code) return k.name;
    // F1 is 0x70, so 0x70 - 0x6F = 1, and the last one, 0x87, gives 24.
    if (code >= 0x70 && code <= 0x87) return "F" + std::to_string(code - 0x6F);
    // Digits and capital letters have their ASCII value as virtual-key code, so 0x43 is "C".
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, char(code));
    return "";
}

// The same names reached from the windows.h spelling, for an accelerator written as VK_F3 or
// VK_NEXT. Both overloads must agree, or one key would get two names depending on how the resource
// writes it.
std::string VirtualKeyName(const std::string& macro) {
    for (const VirtualKey& k : kVirtualKeys)
        if (macro == k.macro) return k.name;
    std::smatch m;
    if (std::regex_match(macro, m, std::regex(R"(VK_F(\d+))"))) return "F" + std::string(m[1]);
    return "";
}

// "&Copy" -> "Copy", "A&&B" -> "A&B".
std::string MenuLabel(const std::string& text) {
    std::string label;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            // A single "&" marks the mnemonic and falls through both branches, so it is dropped; a
            // doubled one is kept once.
            label += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            label += '&';
            ++i;
        }
    }
    return label;
}

// Enters with *i on the line that names the menu and leaves with it on the END that closes the
// menu, so the caller's own ++i goes on to the line after. It returns there once depth is back to
// 0.
void ReadMenu(const std::vector<std::vector<Token>>& lines, size_t* i,
              const std::map<std::string, unsigned>& ids, ReaderKeys* out) {
    std::vector<std::string> popups;  // the open popups' labels
    std::string pending;              // a POPUP waiting for its BEGIN
    int depth = 0;
    for (++*i; *i < lines.size(); ++*i) {
        const std::vector<Token>& t = lines[*i];
        if (t.empty()) continue;
        if (Opens(t)) {
            // The first BEGIN belongs to the menu itself and has no label. A deeper one opens the
            // popup last announced: in the fixture, depth goes 0 to 1 for the menu, then 1 to 2
            // while "Go" is pushed.
            if (depth++ > 0) popups.push_back(pending);
            continue;
        }
        if (Closes(t)) {
            // Tested before the pop, because the menu's own BEGIN pushed nothing.
            if (--depth == 0) return;
            if (!popups.empty()) popups.pop_back();
            continue;
        }
        if (t[0].text == "POPUP" && t.size() > 1) {
            pending = MenuLabel(t[1].text);
            continue;
        }
        if (t[0].text != "MENUITEM" || t.size() < 2 || !t[1].quoted) continue;  // a separator
        MenuItem item;
        std::string text = t[1].text;
        // Splits the label from the shortcut shown beside it: "&Search", a backspace and "Alt+F3"
        // become the item "Search" with keyText "Alt+F3".
        const size_t mark = text.find_first_of("\b\t");
        if (mark != std::string::npos) {
            item.keyText = text.substr(mark + 1);
            text = text.substr(0, mark);
        }
        // Outermost popup first, so an item Next in the popup Go gets the path "Go › Next", and a
        // top-level item is just its label.
        for (const std::string& p : popups) item.path += p + kPathSeparator;
        item.path += MenuLabel(text);
        if (t.size() < 3 || !Command(ids, t[2].text, &item.command)) {
            out->problems.push_back("menu item " + item.path + ": unknown command");
            continue;
        }
        out->menu.push_back(item);
    }
}

// Follows the same convention for *i as ReadMenu: from the table's heading line to its closing
// END.
void ReadAccelerators(const std::vector<std::vector<Token>>& lines, size_t* i,
                      const std::map<std::string, unsigned>& ids, ReaderKeys* out) {
    int depth = 0;
    for (++*i; *i < lines.size(); ++*i) {
        const std::vector<Token>& t = lines[*i];
        if (t.empty()) continue;
        if (Opens(t)) {
            ++depth;
            continue;
        }
        if (Closes(t)) {
            if (--depth == 0) return;
            continue;
        }
        bool virtualKey = false, ctrl = false, alt = false, shift = false;
        // Token 0 is the key and token 1 the command, so the flags start at 2. Their order doesn't
        // matter, and one that is not looked for, such as NOINVERT, has no effect.
        for (size_t k = 2; k < t.size(); ++k) {
            virtualKey |= t[k].text == "VIRTKEY";
            ctrl |= t[k].text == "CONTROL";
            alt |= t[k].text == "ALT";
            shift |= t[k].text == "SHIFT";
        }
        std::string key;
        // Without VIRTKEY, "^C" is the resource notation for Ctrl+C. It is folded to the same form
        // as "C" with VIRTKEY and CONTROL.
        if (t[0].quoted && t[0].text.size() == 2 && t[0].text[0] == '^' && !virtualKey) {
            ctrl = true;
            key = std::string(1, char(std::toupper(static_cast<unsigned char>(t[0].text[1]))));
        } else if (t[0].quoted && t[0].text.size() == 1) {
            // With VIRTKEY the character is a key code and goes through the name table; without it
            // the character itself is the key's name.
            key = virtualKey ? VirtualKeyName(static_cast<unsigned char>(t[0].text[0])) : t[0].text;
        } else if (!t[0].quoted) {
            key = std::isdigit(static_cast<unsigned char>(t[0].text[0]))
                      ? VirtualKeyName(static_cast<unsigned>(std::stoul(t[0].text)))
                      : VirtualKeyName(t[0].text);
        }
        // The command stays 0 until the name is known, so that a bad command can be reported under
        // the key's full name.
        KeyBinding b{"", 0, "the accelerator table"};
        if (key.empty()) {
            out->problems.push_back("accelerator " + t[0].text + ": no name for this key in the test");
            continue;
        }
        // The fixture's "N" with CONTROL and SHIFT becomes "Ctrl+Shift+N", whatever order the
        // flags had in the resource.
        b.key = std::string(ctrl ? "Ctrl+" : "") + (alt ? "Alt+" : "") + (shift ? "Shift+" : "") + key;
        if (t.size() < 2 || !Command(ids, t[1].text, &b.command)) {
            out->problems.push_back("accelerator " + b.key + ": unknown command");
            continue;
        }
        out->keys.push_back(b);
    }
}

void ReadResources(const std::string& rc, const std::map<std::string, unsigned>& ids, ReaderKeys* out) {
    std::vector<std::vector<Token>> lines;
    // All lines are tokenised first because the readers walk forward through them by index. Blank
    // lines stay as empty entries.
    for (const std::string& line : Lines(rc)) lines.push_back(Tokens(line));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<Token>& t = lines[i];
        if (t.size() < 2 || t[0].quoted) continue;
        // A reader may move i far ahead, but t still refers to the heading line, so the second
        // test looks at the same heading and can't start on the END just reached.
        if (t[1].text == "MENU") ReadMenu(lines, &i, ids, out);
        if (t[1].text == "ACCELERATORS") ReadAccelerators(lines, &i, ids, out);
    }
    // An empty accelerator table is not a problem here; the test on the real sources checks how
    // many keys came from it.
    if (out->menu.empty()) out->problems.push_back("no menu items were read");
}

// The kButtons table that CreateReaderToolbar hands to CreateToolbarEx, in
// button order.
void ReadToolbar(const std::string& source, const std::map<std::string, unsigned>& ids, ReaderKeys* out) {
    const size_t start = source.find("kButtons[] = {");
    // When the start is missing the end is npos too, so one check covers both failures.
    const size_t end = start == std::string::npos ? start : source.find("};", start);
    if (end == std::string::npos) {
        out->problems.push_back("no toolbar table (kButtons) was found");
        return;
    }
    const std::string table = source.substr(start, end - start);
    // An entry is a number and a name or number in braces. The first number is matched but not
    // used: the place in the table decides the position.
    const std::regex entry(R"(\{\s*(\d+)\s*,\s*(\w+)\s*\})");
    int position = 0;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator();
         ++it) {
        // The position is counted before the command is looked up. A button with an unknown
        // command still takes its place, and those after it keep the numbers the README gives
        // them.
        Button b{++position, 0};
        if (!Command(ids, (*it)[2], &b.command))
            out->problems.push_back("toolbar button " + std::to_string(position) + ": unknown command");
        else
            out->toolbar.push_back(b);
    }
    if (out->toolbar.empty()) out->problems.push_back("no toolbar buttons were read");
}

// What the panes do with a key, as the command the same move has elsewhere.
void AddPaneKeys(ReaderKeys* out) {
    // Asks KeyMove itself about all 256 codes instead of keeping a list, so a key added there
    // needs a README row without any change here.
    for (unsigned vk = 0; vk < 256; ++vk) {
        int32_t rows = 0;
        const KeyAction action = KeyMove(vk, 20, 3, 40, kDefaultFlags, &rows);
        if (action == KeyAction::Other) continue;
        const std::string name = VirtualKeyName(vk);
        // Reported and not skipped, or a newly answered key could stay out of the README
        // unnoticed.
        if (name.empty()) {
            out->problems.push_back("KeyMove answers virtual key " + std::to_string(vk) +
                                    ", which has no name in the test");
            continue;
        }
        // Moves within a pane stay at 0, which matches a row with no menu item and no button. The
        // three actions below share a command with a menu item or button, so their row must name
        // it.
        unsigned command = 0;
        if (action == KeyAction::PreviousArticle) command = IDM_PREVIOUS_ARTICLE;
        if (action == KeyAction::NextArticle) command = IDM_NEXT_ARTICLE;
        if (action == KeyAction::Search) command = IDM_SEARCH_AGAIN;
        out->keys.push_back({name, command, "KeyMove"});
    }
}

// The keys the window procedure takes before KeyMove (ZoomKey, Esc, the
// menu keys) and F1 (WM_HELP): in the Win32 code, not in the resources.
void AddWindowKeys(ReaderKeys* out) {
    // These are written by hand, not read from the window code, so a change to the keys there has
    // to be repeated here. Command 0 keeps them out of rows that send a command.
    for (const char* zoom : {"Ctrl+=", "Ctrl++", "Ctrl+-", "Ctrl+0"})
        out->keys.push_back({zoom, 0, "ZoomKey"});
    // Has a command, unlike its neighbours, so F1 must stand in the row that names the item or
    // button for IDM_ABOUT.
    out->keys.push_back({"F1", IDM_ABOUT, "WM_HELP"});
    // A selection's keys (app/reader_window_win32.cpp).
    out->keys.push_back({"Esc", 0, "OnKeyDown"});
    out->keys.push_back({"Shift+F10", 0, "WM_SYSKEYDOWN"});
    out->keys.push_back({"Menu key", 0, "OnKeyDown"});
}

ReaderKeys TheReader() {
    ReaderKeys r;
    // The ids come first, because the resource and toolbar readers resolve command names through
    // them.
    const auto ids = ReadIds(ReadSource("resources/app_ids.h"));
    ReadResources(ReadSource("resources/app.rc"), ids, &r);
    ReadToolbar(ReadSource("app/startup_win32.cpp"), ids, &r);
    AddPaneKeys(&r);
    AddWindowKeys(&r);
    return r;
}

// --- the README ---

std::vector<Row> ReadTable(const std::string& readme, std::vector<std::string>* problems) {
    std::vector<Row> rows;
    const std::vector<std::string> lines = Lines(readme);
    size_t i = 0;
    while (i < lines.size() && Trim(lines[i]) != kTableHeading) ++i;
    while (i < lines.size() && lines[i].rfind("|", 0) != 0) ++i;
    // The two loops before this stop at the end if the heading or a line starting with "|" is
    // missing, so this test also covers those cases. The column titles must match exactly, after
    // trimming.
    if (i + 1 >= lines.size() ||
        Split(lines[i], "|") != std::vector<std::string>{"", "Key", "Menu", "Toolbar", "What it does", ""}) {
        problems->push_back(std::string("no table \"| Key | Menu | Toolbar | What it does |\" under ") +
                            kTableHeading);
        return rows;
    }
    // Skips the titles and the dashes under them, and ends at the first line that does not start
    // with "|".
    for (i += 2; i < lines.size() && lines[i].rfind("|", 0) == 0; ++i) {
        const std::vector<std::string> cells = Split(lines[i], "|");
        const int line = static_cast<int>(i + 1);
        if (cells.size() != 6) {
            problems->push_back("README line " + std::to_string(line) + ": not four cells");
            continue;
        }
        // Keys and menu paths are split at commas, so a cell can hold several: "Ctrl+Shift+N,
        // Right" gives two keys.
        Row row{line, Split(cells[1], ","), Split(cells[2], ","), 0, cells[4]};
        // Reads the leading number and ignores the words after it: "2 (binoculars)" is 2. Text
        // with no number gives 0, which is reported below.
        if (!cells[3].empty()) row.button = std::atoi(cells[3].c_str());
        if (!cells[3].empty() && row.button <= 0)
            problems->push_back("README line " + std::to_string(line) + ": the toolbar cell has no number");
        if (row.what.empty()) problems->push_back("README line " + std::to_string(line) + ": says nothing");
        // A row with a bad toolbar cell or no description is still kept, so its keys and menu
        // items don't also show up as having no row.
        rows.push_back(row);
    }
    if (rows.empty()) problems->push_back("the key table has no rows");
    return rows;
}

// --- the comparison ---

std::string At(const Row& row) {
    return "README line " + std::to_string(row.line) + ": ";
}

template <typename T, typename Pred>
int CountIf(const std::vector<T>& v, Pred pred) {
    int n = 0;
    for (const T& x : v) n += pred(x) ? 1 : 0;
    return n;
}

// Exact and case-sensitive, so "ctrl+c" in the README would not stand for "Ctrl+C".
bool Has(const std::vector<std::string>& v, const std::string& s) {
    return CountIf(v, [&](const std::string& x) { return x == s; }) > 0;
}

// Compares in both directions: whatever the reader has must be in exactly one row, and whatever a
// row names must exist and send that row's command. It goes on after a mismatch, so one run lists
// them all.
std::vector<std::string> TableProblems(const ReaderKeys& reader, const std::vector<Row>& rows) {
    std::vector<std::string> problems = reader.problems;
    auto say = [&](const std::string& s) { problems.push_back(s); };

    // Each row's command: its menu items', else its toolbar button's, else none.
    std::vector<unsigned> commands;
    for (const Row& row : rows) {
        // Signed and wider in meaning than a command id: -1 says that nothing has set the row's
        // command yet, which is needed to tell a first value from a conflicting one.
        long command = -1;
        for (const std::string& path : row.menu) {
            const MenuItem* item = nullptr;
            for (const MenuItem& m : reader.menu)
                if (m.path == path) item = &m;
            if (!item) {
                say(At(row) + "no menu item " + path);
                continue;
            }
            if (command >= 0 && unsigned(command) != item->command)
                say(At(row) + "its menu items send different commands");
            // After a conflict the later item's command wins, and the row's button and keys are
            // measured against that one.
            command = item->command;
        }
        // The button has to agree with the menu items if there are any. In a row without menu
        // items it supplies the command itself.
        if (row.button > 0) {
            const Button* button = nullptr;
            for (const Button& b : reader.toolbar)
                if (b.position == row.button) button = &b;
            if (!button)
                say(At(row) + "no toolbar button " + std::to_string(row.button));
            else if (command >= 0 && unsigned(command) != button->command)
                say(At(row) + "toolbar button " + std::to_string(row.button) + " sends another command");
            else
                command = button->command;
        }
        // Pushed for all rows, even ones with problems, since the key check below reads
        // commands[i] for rows[i].
        commands.push_back(command < 0 ? 0 : unsigned(command));
    }

    for (const MenuItem& m : reader.menu) {
        // Counts rows, not mentions: 0 means the item is undocumented and 2 or more that it is
        // explained in several places.
        const int n = CountIf(rows, [&](const Row& r) { return Has(r.menu, m.path); });
        if (n != 1) say("menu item " + m.path + ": " + std::to_string(n) + " rows, not one");
    }
    for (const Button& b : reader.toolbar) {
        const int n = CountIf(rows, [&](const Row& r) { return r.button == b.position; });
        if (n != 1)
            say("toolbar button " + std::to_string(b.position) + ": " + std::to_string(n) + " rows, not one");
    }

    // The source of the binding goes into the message, because a missing row may come from the
    // resources, from KeyMove or from the handwritten list.
    for (const KeyBinding& k : reader.keys) {
        const int n = CountIf(rows, [&](const Row& r) { return Has(r.keys, k.key); });
        if (n != 1) say(k.key + " (" + k.from + "): " + std::to_string(n) + " rows, not one");
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        for (const std::string& key : row.keys) {
            // If several bindings share a name, the last one found decides the command.
            const KeyBinding* bound = nullptr;
            for (const KeyBinding& k : reader.keys)
                if (k.key == key) bound = &k;
            // A key with a command in a row that names no menu item or button also fails here,
            // because such a row's command is 0.
            if (!bound)
                say(At(row) + key + " is bound to nothing");
            else if (bound->command != commands[i])
                say(At(row) + key + " (" + bound->from + ") sends command " + std::to_string(bound->command) +
                    ", the row's is " + std::to_string(commands[i]));
        }
        // The key text a menu item shows must be one of the row's keys.
        for (const MenuItem& m : reader.menu)
            if (Has(row.menu, m.path) && !m.keyText.empty() && !Has(row.keys, m.keyText))
                say(At(row) + m.path + " shows " + m.keyText + ", which the row does not list");
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += "\n  " + x;
    return s;
}

// Runs on the real sources and README. The lower bounds guard against a parser that silently finds
// little; they are not exact counts, so adding an item or a key does not break them.
TEST(ReadmeKeys, TheTableMatchesTheReader) {
    const ReaderKeys reader = TheReader();
    // Enough was read for the comparison to mean something.
    EXPECT_GE(reader.menu.size(), 20u);
    EXPECT_GE(reader.toolbar.size(), 6u);
    EXPECT_GE(CountIf(reader.keys, [](const KeyBinding& k) { return k.from == "the accelerator table"; }),
              12);
    EXPECT_GE(CountIf(reader.keys, [](const KeyBinding& k) { return k.from == "KeyMove"; }), 9);
    std::vector<std::string> problems;
    const std::vector<Row> rows = ReadTable(ReadSource("README.md"), &problems);
    // If the table was not found, rows is empty and the list also holds a "0 rows" line for each
    // item, button and key; the table's own problem comes first.
    for (const std::string& p : TableProblems(reader, rows)) problems.push_back(p);
    EXPECT_TRUE(problems.empty()) << "README.md's key table and the reader disagree:" << Joined(problems);
}

// A small reader and its table, changed one way at a time: each change must
// be reported, naming what is missing or wrong.
const char kFixtureIds[] =
    "#define IDM_NEXT 109\n"
    "#define IDM_SEARCH 116\n"
    "#define IDM_COPY 40007\n";
// Small, but it covers the forms the readers tell apart: a popup and a top-level item, a
// separator, shortcuts after "\b" and "\t", keys by macro and by letter, and a command given as
// the number 109. The doubled backslashes leave the escapes for Tokens to decode.
const char kFixtureRc[] =
    "IDR_MENU MENU\n"
    "BEGIN\n"
    "    POPUP \"&Go\"\n"
    "    BEGIN\n"
    "        MENUITEM \"&Next\", IDM_NEXT\n"
    "        MENUITEM SEPARATOR\n"
    "        MENUITEM \"&Search\\bAlt+F3\", IDM_SEARCH\n"
    "    END\n"
    "    MENUITEM \"&Copy\\tCtrl+C\", IDM_COPY\n"
    "END\n"
    "IDR_ACCEL ACCELERATORS\n"
    "BEGIN\n"
    "    VK_F3, IDM_SEARCH, VIRTKEY, ALT, NOINVERT  // the menu's key\n"
    "    \"C\", IDM_COPY, VIRTKEY, CONTROL, NOINVERT\n"
    "    \"N\", 109, VIRTKEY, CONTROL, SHIFT\n"
    "END\n";
const char kFixtureToolbar[] = "    } kButtons[] = {\n        {0, IDM_NEXT}, {1, IDM_SEARCH},\n    };\n";
// Has a row for a menu item with a button, one for an item without a button, and one for a key
// alone. The line after the table checks that reading stops there.
const char kFixtureReadme[] =
    "# Reader\n\n### Keys, menus and toolbar\n\n"
    "| Key | Menu | Toolbar | What it does |\n"
    "|---|---|---|---|\n"
    "| Ctrl+Shift+N, Right | Go \xE2\x80\xBA Next | 1 (arrow) | the next chapter |\n"
    "| Alt+F3 | Go \xE2\x80\xBA Search | 2 (binoculars) | the search dialog |\n"
    "| Ctrl+C | Copy | | the pane to the clipboard |\n"
    "| Down | | | a line on |\n"
    "\nAfter the table.\n";

// Changes the first occurrence. A text that is not found fails the test at once, so an edit to the
// fixture can't quietly turn a case into the unchanged fixture.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> FixtureProblems(const std::string& rc, const std::string& toolbar,
                                         const std::string& readme) {
    ReaderKeys reader;
    const auto ids = ReadIds(kFixtureIds);
    ReadResources(rc, ids, &reader);
    ReadToolbar(toolbar, ids, &reader);
    // Stands in for AddPaneKeys, with an id from the real header. It shares a row with Go › Next,
    // so IDM_NEXT_ARTICLE must equal the 109 in the fixture's ids; renumbering it means changing
    // the fixture too.
    reader.keys.push_back({"Right", IDM_NEXT_ARTICLE, "KeyMove"});
    reader.keys.push_back({"Down", 0, "KeyMove"});
    std::vector<std::string> problems;
    const std::vector<Row> rows = ReadTable(readme, &problems);
    for (const std::string& p : TableProblems(reader, rows)) problems.push_back(p);
    return problems;
}

// The baseline for the test below: since the unchanged fixture gives no problems, a message found
// there comes from the one change made.
TEST(ReadmeKeys, TheFixtureAgreesWithItsTable) {
    const std::vector<std::string> problems = FixtureProblems(kFixtureRc, kFixtureToolbar, kFixtureReadme);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(ReadmeKeys, EachDisagreementIsReported) {
    const std::string rc = kFixtureRc, toolbar = kFixtureToolbar, readme = kFixtureReadme;
    struct Case {
        const char* change;
        std::string rc, toolbar, readme;
        // Part of one expected message. Other messages are allowed, as one change can cause
        // several: with VK_F3 turned into VK_APPS the key has no name, and the row's Alt+F3 is
        // bound to nothing as well.
        const char* reported;
    } cases[] = {
        {"an accelerator without a row",
         Replaced(rc, "    \"N\", 109", "    \"W\", IDM_SEARCH, VIRTKEY, CONTROL\n    \"N\", 109"), toolbar,
         readme, "Ctrl+W (the accelerator table): 0 rows"},
        {"a row's key that nothing binds", rc, toolbar, Replaced(readme, "| Alt+F3 |", "| Alt+F3, Ctrl+J |"),
         "Ctrl+J is bound to nothing"},
        {"a key in the row of another command", rc, toolbar,
         Replaced(Replaced(readme, "| Ctrl+C | Copy", "| Ctrl+C, Down | Copy"), "| Down | | |",
                  "| | | |"),
         "Down (KeyMove) sends command 0, the row's is 40007"},
        {"a menu item without a row", Replaced(rc, "MENUITEM SEPARATOR", "MENUITEM \"&Back\", 110"), toolbar,
         readme, "menu item Go \xE2\x80\xBA Back: 0 rows"},
        {"a menu item's key text that its row does not list", Replaced(rc, "&Next\"", "&Next\\bCtrl+N\""),
         toolbar, readme, "shows Ctrl+N, which the row does not list"},
        {"a row naming a menu item that is gone", rc, toolbar,
         Replaced(readme, "| Ctrl+C | Copy |", "| Ctrl+C | Copy, Go \xE2\x80\xBA Paste |"),
         "no menu item Go"},
        {"a toolbar button without a row", rc,
         Replaced(toolbar, "{1, IDM_SEARCH},", "{1, IDM_SEARCH}, {2, IDM_COPY},"), readme,
         "toolbar button 3: 0 rows"},
        {"a row naming another button", rc, toolbar,
         Replaced(readme, "| 2 (binoculars) |", "| 1 (binoculars) |"),
         "toolbar button 1 sends another command"},
        {"a key the test cannot name", Replaced(rc, "VK_F3, IDM_SEARCH", "VK_APPS, IDM_SEARCH"), toolbar,
         readme, "VK_APPS: no name"},
        {"no table", rc, toolbar, Replaced(readme, "### Keys, menus and toolbar", "### Keys"), "no table"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = FixtureProblems(c.rc, c.toolbar, c.readme);
        const bool found = CountIf(problems, [&](const std::string& p) {
                               return p.find(c.reported) != std::string::npos;
                           }) > 0;
        // Prints all the problems that were found, so a reworded message can be told from a
        // missing one.
        EXPECT_TRUE(found) << c.change << ": wanted \"" << c.reported << "\" among:" << Joined(problems);
    }
}

}  // namespace
