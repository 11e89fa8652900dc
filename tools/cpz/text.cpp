/*
 * Translates raw text bytes into editable UTF-8 and back. Line ends become plain newlines,
 * printable ASCII stays, named codes become \<NAME>, other characters of code page 437 become
 * UTF-8, and what is left is written as \xHH. Both directions share one name table, which the
 * encoder searches by byte and the decoder by name. Encoding adds one final newline and decoding
 * drops one.
 */
#include <cstdio>

#include "cpz.h"
#include "platform/keyboard.h"

namespace {

struct ByteName { uint8_t Byte; const char* Name; };

// Names written for the codes of the page stream and the catalogue (first name of a
// byte is the one written); ASCII control names are accepted as well.
const ByteName Names[] = {
    {2, "MSG"}, {4, "IND"}, {9, "TAB"}, {10, "LF"}, {11, "END"}, {12, "COL"}, {13, "CR"},
    {26, "EOF"}, {29, "IF"}, {31, "SHY"}, {127, "DEL"},
    {141, "BOX"}, {145, "ELEM"}, {146, "PIC"}, {147, "PICAT"}, {150, "HEAD"}, {151, "LABEL"},
    {152, "TITLE"}, {176, "VGA"}, {177, "EGA"}, {198, "LINES"}, {200, "GEOM"}, {201, "TABLE"},
    {208, "LIST"}, {209, "ENDLIST"}, {211, "RECT"}, {221, "PAGE"}, {238, "Y1"}, {239, "YS"},
    {240, "BOARD"},
    {201, "HIDE"}, {221, "REM"}, {11, "VT"}, {12, "FF"}, {2, "STX"}, {9, "HT"}, {26, "SUB"},
    {29, "GS"}, {31, "US"},
    {0, "NUL"}, {1, "SOH"}, {3, "ETX"}, {5, "ENQ"}, {6, "ACK"}, {7, "BEL"}, {8, "BS"},
    {14, "SO"}, {15, "SI"}, {16, "DLE"}, {17, "DC1"}, {18, "DC2"}, {19, "DC3"}, {20, "DC4"},
    {21, "NAK"}, {22, "SYN"}, {23, "ETB"}, {24, "CAN"}, {25, "EM"}, {27, "ESC"}, {28, "FS"},
    {30, "RS"},
};

// The first entry with the byte wins, so 201 is written as TABLE, while HIDE is understood only in
// reading. An alias placed ahead of the present entry would change what is written.
const char* NameOf(uint8_t b)
{
    for (const ByteName& n : Names)
        if (n.Byte == b) return n.Name;
    return nullptr;
}

} // namespace

std::string EncodeSourceText(const Bytes& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        // Only the pair 13, 10 is a line end. Either byte alone falls through to its name, \<CR>
        // or \<LF>, and so stays distinct.
        if (b == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) {
            out += '\n';
            ++i;
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b >= 32 && b < 127) {
            out += char(b);
        } else if (const char* name = NameOf(b)) {
            // Names are tried before the code page, so 176 becomes \<VGA> and not a shading
            // character.
            out += "\\<";
            out += name;
            out += '>';
        } else if (b >= 128 && b != 255) {
            AppendUtf8(out, Cp437ToUnicode(b));
        } else {
            // With the present table only 255 gets here, as 127 and all bytes below 32 have names.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out + "\n";
}

// On failure out holds the bytes decoded so far.
bool DecodeSourceText(const std::string& source, const std::string& file, Bytes& out, std::string& error)
{
    out.clear();
    std::string s = source;
    // Takes off a single newline; a further blank line at the end is content and stays.
    if (!s.empty() && s.back() == '\n') {
        s.pop_back();
        if (!s.empty() && s.back() == '\r') s.pop_back();
    }
    int line = 1;
    auto fail = [&](const std::string& what) {
        error = file + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    for (size_t at = 0; at < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[at]);
        // LF and CR LF both give 13, 10, so the editor's line ends do not matter. A CR without LF
        // is refused below as a control character.
        if (c == '\n' || (c == '\r' && at + 1 < s.size() && s[at + 1] == '\n')) {
            out.push_back(13);
            out.push_back(10);
            at += c == '\r' ? 2 : 1;
            ++line;
        } else if (c == '\\') {
            if (at + 1 >= s.size()) return fail("a backslash ends the text; write \\\\ for a backslash");
            const char e = s[at + 1];
            if (e == '\\') {
                out.push_back('\\');
                at += 2;
            } else if (e == 'x' || e == 'X') {
                auto hex = [](char h) {
                    return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                         : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
                };
                // The escape takes four characters from the backslash on, as in \x8D for 141.
                if (at + 4 > s.size() || hex(s[at + 2]) < 0 || hex(s[at + 3]) < 0)
                    return fail("\\x needs two hexadecimal digits");
                out.push_back(uint8_t(hex(s[at + 2]) * 16 + hex(s[at + 3])));
                at += 4;
            } else if (e == '<') {
                const size_t close = s.find('>', at + 2);
                // close - at includes the two characters of \<, so names may have up to 10.
                // Without the limit a forgotten > would pair with one far off.
                if (close == std::string::npos || close - at > 12) return fail("\\< without a closing >");
                const std::string name = s.substr(at + 2, close - at - 2);
                bool found = false;
                for (const ByteName& n : Names)
                    if (name == n.Name) {
                        out.push_back(n.Byte);
                        found = true;
                        break;
                    }
                if (!found) return fail("unknown code name \\<" + name + ">");
                at = close + 1;
            } else {
                return fail(std::string("unknown escape \\") + e + " (use \\\\, \\xHH or \\<NAME>)");
            }
        } else if (c < 32 || c == 127) {
            return fail("control character " + std::to_string(c) + " in the text; write it as \\xHH or \\<NAME>");
        } else {
            uint32_t u = 0;
            // DecodeUtf8 has to move at past the character; nothing else in this branch does.
            if (!DecodeUtf8(s, at, u)) return fail("the text is not valid UTF-8");
            const uint8_t b = UnicodeToCp437(u);
            // 0 stands for no equivalent. A result below 32 is accepted when the character itself
            // is 32 or above.
            if (b == 0 || (b < 32 && u < 32)) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", u);
                return fail(std::string("character ") + hex + " has no code page 437 equivalent");
            }
            out.push_back(b);
        }
    }
    return true;
}
