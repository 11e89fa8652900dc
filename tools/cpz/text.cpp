/*
 * Converts the bytes of pages and the catalogue to editable UTF-8 source text and back. Encoding
 * writes each byte in the first form that fits: line break, doubled backslash, plain ASCII,
 * \<NAME>, a code page 437 character, or \xHH. Decoding reads those forms and stops at the first
 * one it cannot read, with the file and line in the error. Both directions take names from the
 * same table, so a name written by one is known to the other.
 */
#include <cstdio>

#include "cpz.h"
#include "platform/keyboard.h"
#include "store/pagecodes.h"

namespace {

// The names written for the bytes of pages and the catalogue are those of the page code
// table (store/pagecodes.h); a table row's alias is read as well. NUL is the one name of
// a byte that is no code.
constexpr const char* NulName = "NUL";

const char* NameOf(uint8_t b)
{
    // Zero is tested ahead of the table because it has a name without being a page code.
    if (b == 0) return NulName;
    return IsPageCode(b) ? CodeRow(b).Name : nullptr;
}

bool ByteOfName(const std::string& name, uint8_t& byte)
{
    if (name == NulName) {
        byte = 0;
        return true;
    }
    // Name and Alias may be null, so each is tested before the comparison; the first matching row
    // wins.
    for (const PageCodeRow& r : PageCodeTable)
        if ((r.Name && name == r.Name) || (r.Alias && name == r.Alias)) {
            byte = r.Code;
            return true;
        }
    return false;
}

} // namespace

std::string EncodeSourceText(const Bytes& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        // Only the pair 13 10 is a line break; a lone 13 or 10 falls through to a name or \xHH, so
        // it is kept apart.
        if (b == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) {
            out += '\n';
            ++i;
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b >= 32 && b < 127) {
            out += char(b);
        } else if (const char* name = NameOf(b)) {
            // Names come before the code page 437 branch, so a page code of 128 or more is written
            // by name.
            out += "\\<";
            out += name;
            out += '>';
        } else if (b >= 128 && b != 255) {
            AppendUtf8(out, Cp437ToUnicode(b));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    // The added newline is the one DecodeSourceText removes: bytes ending in 13 10 give two
    // newlines, and one survives.
    return out + "\n";
}

// On failure out keeps the bytes decoded before the error.
bool DecodeSourceText(const std::string& source, const std::string& file, Bytes& out, std::string& error)
{
    out.clear();
    std::string s = source;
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
        if (c == '\n' || (c == '\r' && at + 1 < s.size() && s[at + 1] == '\n')) {
            // LF and CR LF both become 13 10, whichever line ending the editor saved.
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
                if (at + 4 > s.size() || hex(s[at + 2]) < 0 || hex(s[at + 3]) < 0)
                    return fail("\\x needs two hexadecimal digits");
                // \x1B gives 1 * 16 + 11 = 27.
                out.push_back(uint8_t(hex(s[at + 2]) * 16 + hex(s[at + 3])));
                at += 4;
            } else if (e == '<') {
                const size_t close = s.find('>', at + 2);
                // The limit leaves at most 10 characters for the name.
                if (close == std::string::npos || close - at > 12) return fail("\\< without a closing >");
                const std::string name = s.substr(at + 2, close - at - 2);
                uint8_t byte = 0;
                if (!ByteOfName(name, byte)) return fail("unknown code name \\<" + name + ">");
                out.push_back(byte);
                at = close + 1;
            } else {
                return fail(std::string("unknown escape \\") + e + " (use \\\\, \\xHH or \\<NAME>)");
            }
        } else if (c < 32 || c == 127) {
            return fail("control character " + std::to_string(c) + " in the text; write it as \\xHH or \\<NAME>");
        } else {
            uint32_t u = 0;
            // DecodeUtf8 has to move at past the character, as nothing else in this branch does.
            if (!DecodeUtf8(s, at, u)) return fail("the text is not valid UTF-8");
            const uint8_t b = UnicodeToCp437(u);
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
