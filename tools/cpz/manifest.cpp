/*
 * Turns the text of a manifest into an IssueSource and writes an IssueSource back as such text.
 * ReadManifest loads the file and passes it to ParseManifest, which splits it into lines and picks
 * a reader for each by its first word. The readers share one ManifestLine, through which they fill
 * the caller's issue and report an error; the first failure ends the parse. Rules about order,
 * such as sections counting up and values following their picture, are checked line by line, and
 * rules between different lines by CheckWholeManifest at the end.
 */
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "cpz.h"

namespace {

// The value is written even when the result is false, so callers must use it only after true.
bool ParseWord(const std::string& text, long low, long high, long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "16" and "0x10" both give 16, "010" gives 8, and "08" fails
    // because the scan stops at the 8.
    value = std::strtol(text.c_str(), &end, 0);
    // The whole word must be consumed, so "12a" is refused. A number too big for long is clamped
    // by strtol and then falls outside the range.
    return *end == 0 && value >= low && value <= high;
}

constexpr size_t MaxAltBytes = 2000;

// The alternative text of a picture line: everything after the word "alt", without the
// blanks around it and without one pair of double quotes that enclose it. False when the
// line gives no text.
bool AltText(const std::string& line, std::string& alt)
{
    std::istringstream words(line);
    std::string word;
    words >> word >> word >> word;   // picture, the file name, alt
    std::getline(words, alt);
    const size_t first = alt.find_first_not_of(" \t"), last = alt.find_last_not_of(" \t");
    // With nothing but blanks after the word alt there is no text and the line is refused, while a
    // quoted empty text passes as two characters and comes out empty.
    if (first == std::string::npos) return false;
    alt = alt.substr(first, last - first + 1);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (alt.size() >= 2 && alt.front() == '"' && alt.back() == '"') alt = alt.substr(1, alt.size() - 2);
    return true;
}

// Well-formed UTF-8 (no overlong forms, no surrogates) with no control character.
bool PlainUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = uint8_t(s[i]);
        // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one,
        // such as a continuation byte 10xxxxxx.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. E2 82 AC starts with 2, grows to 0x82 and ends as 0x20AC.
        uint32_t u = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            if ((uint8_t(s[i + k]) >> 6) != 2) return false;
            u = u << 6 | (uint8_t(s[i + k]) & 0x3F);
        }
        // The smallest code point that needs each length, indexed by n. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Tab and DEL count as control characters here too, as do 0x80 to 0x9F.
        if (u < least[n] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) || u < 0x20 || u == 0x7F ||
            (u >= 0x80 && u < 0xA0))
            return false;
        i += n;
    }
    return true;
}

std::string TrimmedBlanks(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t"), last = s.find_last_not_of(" \t");
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

// A values line: "values N HEADING; HEADING; LABEL VALUE; ...", each row's value its last word.
bool ChartItems(const std::string& line, IssueSource::ChartValues& values)
{
    std::istringstream words(line);
    std::string word, rest;
    words >> word >> word;   // values, the picture number
    std::getline(words, rest);
    std::vector<std::string> items;
    // The bound is <= so that a closing semicolon still yields a last, empty item; that item has
    // no blank in it and fails as a row. Without a further semicolon, end is the size and at moves
    // past it, which ends the loop.
    for (size_t at = 0; at <= rest.size();) {
        const size_t end = std::min(rest.find(';', at), rest.size());
        items.push_back(TrimmedBlanks(rest.substr(at, end - at)));
        at = end + 1;
    }
    // Two headings and at least one row.
    if (items.size() < 3) return false;
    values.LabelHeading = items[0];
    values.ValueHeading = items[1];
    for (size_t i = 2; i < items.size(); ++i) {
        // Items are already trimmed, so a blank found here has text on both sides and neither
        // label nor value can be empty. "New York 8" splits into "New York" and "8".
        const size_t blank = items[i].find_last_of(" \t");
        if (blank == std::string::npos) return false;
        values.Rows.push_back({TrimmedBlanks(items[i].substr(0, blank)), items[i].substr(blank + 1)});
    }
    return !values.LabelHeading.empty() && !values.ValueHeading.empty();
}

} // namespace

uint8_t EffectiveKey(const IssueSource& issue, const ChunkSource& chunk)
{
    // Just the low byte of the key word counts, and only in mode 1: 0x1234 gives 0x34, and any
    // other mode gives 0.
    return issue.ArchiveMode == 1 ? uint8_t(chunk.KeyWord & 0xFF) : 0;
}

std::string LooseName(const std::string& code, int section)
{
    // For code "ab", section 0 gives "txab" and section 3 gives "ab-3".
    return section == 0 ? "tx" + code : code + "-" + std::to_string(section);
}

bool ReadManifest(const std::string& dir, IssueSource& issue, std::string& error)
{
    Bytes bytes;
    if (!ReadInputFile(dir + "/manifest.txt", MaxManifestBytes, bytes, error)) {
        error = "manifest.txt: " + error;   // the caller names the tree
        return false;
    }
    // ParseManifest puts the file name and line number into its errors itself, so no prefix is
    // added here.
    return ParseManifest(std::string(bytes.begin(), bytes.end()), dir, issue, error);
}

namespace {

// One line of the manifest being read, and what reading it needs: the issue it fills, the
// error it reports (named with the file and the line), whether the messages were seen.
struct ManifestLine {
    // Both are references, so a reader's changes land in the caller's objects at once and stay
    // there when a later line fails.
    IssueSource& Issue;
    std::string& Error;
    int Number = 0;                  // the line's number; 0 for the checks after the last line
    std::string Text;                // without its comment
    std::vector<std::string> Words;
    bool MessagesSeen = false;

    // Needs at least one word; ParseManifest skips empty lines before any reader runs.
    const std::string& Keyword() const { return Words[0]; }
    // Returns false in every case, so a reader can report and leave in one return statement.
    bool Fail(const std::string& what)
    {
        Error = "manifest.txt:" + std::to_string(Number) + ": " + what;
        return false;
    }
    // Word i as a number from low to high.
    bool NumberAt(size_t i, long low, long high, const char* name, long& value)
    {
        // A missing word gets the same message as a bad one, so readers need not count their words
        // first.
        if (i < Words.size() && ParseWord(Words[i], low, high, value)) return true;
        return Fail(Keyword() + ": " + name + " must be a number from " + std::to_string(low) + " to " +
                    std::to_string(high));
    }
};

// code, codehigh, mode, flags, reserved: the words of the directory's head.
bool ReadHeadLine(ManifestLine& m)
{
    const std::string& what = m.Keyword();
    IssueSource& issue = m.Issue;
    long v = 0;
    if (what == "code") {
        // The size is in bytes, so a two-byte UTF-8 character would fill the code alone.
        if (m.Words.size() != 2 || m.Words[1].size() != 2) return m.Fail("code: the issue code is two characters");
        issue.Code = m.Words[1];
    } else if (what == "codehigh") {
        // Both numbers are required: "codehigh 1" fails on the second pass.
        for (int k = 0; k < 2; ++k) {
            if (!m.NumberAt(size_t(k + 1), 0, 255, "high byte", v)) return false;
            issue.CodeHigh[k] = uint16_t(v);
        }
    } else if (what == "mode") {
        if (!m.NumberAt(1, -32768, 32767, "the archive mode", v)) return false;
        issue.ArchiveMode = int16_t(v);
    } else {
        // What is left here is flags or reserved, since the keyword table sends no other word to
        // this reader.
        if (!m.NumberAt(1, 0, 65535, "the word", v)) return false;
        (what == "flags" ? issue.FlagWord : issue.ReservedWord) = uint16_t(v);
    }
    return true;
}

// The fields of a chunk line from word `first` on, in pairs: NAME VALUE.
bool ReadChunkFields(ManifestLine& m, size_t first, ChunkSource& c)
{
    const std::vector<std::string>& w = m.Words;
    long v = 0;
    for (size_t i = first; i < w.size(); i += 2) {
        // A name at the end of the line has no partner: "section 1 file a.txt key" stops at key.
        if (i + 1 >= w.size()) return m.Fail(m.Keyword() + ": " + w[i] + " needs a value");
        const std::string& k = w[i];
        if (k == "file") c.File = w[i + 1];
        else if (k == "stream") c.Stream = w[i + 1];
        else if (k == "chunk") c.RawChunk = w[i + 1];
        else if (k == "loose") c.RawLoose = w[i + 1];
        else if (k == "start") {
            // The page may be written signed or unsigned: 65535 and -1 both end up as -1, the form
            // WriteManifest prints.
            if (!m.NumberAt(i + 1, -32768, 65535, "the start page", v)) return false;
            c.Start = int16_t(v);
        } else if (k == "key") {
            if (!m.NumberAt(i + 1, 0, 65535, "the key", v)) return false;
            c.KeyWord = uint16_t(v);
        } else if (k == "packed") {
            if (!m.NumberAt(i + 1, 0, 65535, "the packed word", v)) return false;
            c.PackedWord = uint16_t(v);
        } else if (k == "pad") {
            if (!m.NumberAt(i + 1, 0, 255, "the padding byte", v)) return false;
            c.Padding = uint8_t(v);
            // Tells "pad 0" from no pad at all, which the byte alone could not; WriteManifest
            // writes the field back by this flag.
            c.PaddingGiven = true;
        } else {
            return m.Fail(m.Keyword() + ": unknown field " + k);
        }
    }
    return true;
}

// messages FIELDS, section N FIELDS: the catalogue once, the sections in order.
bool ReadChunkLine(ManifestLine& m)
{
    const bool section = m.Keyword() == "section";
    IssueSource& issue = m.Issue;
    ChunkSource c;
    c.Line = m.Number;
    if (section) {
        long v = 0;
        if (!m.NumberAt(1, 1, 48, "the section number", v)) return false;
        c.Number = int(v);
        // Numbers run 1, 2, 3 without gaps, so section N sits at index N - 1 of Sections.
        if (c.Number != int(issue.Sections.size()) + 1)
            return m.Fail("section " + std::to_string(c.Number) + " out of order: expected section " +
                          std::to_string(issue.Sections.size() + 1));
    } else if (m.MessagesSeen) {
        return m.Fail("messages given twice");
    }
    // The fields start after the number on a section line and right after the keyword on a
    // messages line.
    if (!ReadChunkFields(m, section ? 2 : 1, c)) return false;
    if (c.File.empty()) return m.Fail(m.Keyword() + ": the text file is missing (file NAME)");
    if (section) {
        if (issue.Sections.size() >= 48) return m.Fail("more than 48 sections");
        issue.Sections.push_back(c);
    } else {
        issue.Messages = c;
        m.MessagesSeen = true;
    }
    return true;
}

// jump PAGE...
bool ReadJumpLine(ManifestLine& m)
{
    long v = 0;
    // Values are appended, so several jump lines build one list.
    for (size_t i = 1; i < m.Words.size(); ++i) {
        if (!m.NumberAt(i, -32768, 32767, "a jump page", v)) return false;
        m.Issue.Jumps.push_back(int16_t(v));
    }
    return true;
}

// layout FIRSTPAGE COLUMNS TITLE TINT BACKGROUND FONT COLUMNCHARS
bool ReadLayoutLine(ManifestLine& m)
{
    // The keyword and its seven numbers.
    if (m.Words.size() != 8)
        return m.Fail("layout: seven numbers: first page, columns, title message, tint, background, font, column chars");
    long f[7];
    // One range serves signed and unsigned fields, and the casts below narrow each to its own
    // type: 65535 as the tint is stored as -1.
    for (int i = 0; i < 7; ++i)
        if (!m.NumberAt(size_t(i + 1), -32768, 65535, "each field", f[i])) return false;
    m.Issue.Layouts.push_back({uint16_t(f[0]), int16_t(f[1]), int16_t(f[2]), int16_t(f[3]), int16_t(f[4]),
                               int16_t(f[5]), uint16_t(f[6])});
    return true;
}

// picture FILE [alt TEXT], pictureslots N, pictureword N.
bool ReadPictureLine(ManifestLine& m)
{
    const std::string& what = m.Keyword();
    const std::vector<std::string>& w = m.Words;
    IssueSource& issue = m.Issue;
    long v = 0;
    if (what == "pictureslots") {
        // Zero slots is a setting of its own: the later checks and WriteManifest take any value
        // from 0 up as given and a negative one as not given.
        if (!m.NumberAt(1, 0, 50, "the picture slot count", v)) return false;
        issue.PictureSlots = int(v);
        return true;
    }
    if (what == "pictureword") {
        if (!m.NumberAt(1, 0, 65535, "the word", v)) return false;
        issue.PictureWord = v;
        return true;
    }
    if (w.size() < 2 || (w.size() > 2 && w[2] != "alt")) return m.Fail("picture: a file name, then alt TEXT if it has one");
    // Must come before the alt text is stored, whose key is the list's size after this push: the
    // first picture has key 1.
    issue.Pictures.push_back(w[1]);
    if (w.size() > 2) {
        std::string alt;
        // Reads the line's text instead of its words, so runs of blanks inside the alt text
        // survive.
        if (!AltText(m.Text, alt)) return m.Fail("picture: alt needs its text (alt \"\" for a picture that only decorates)");
        if (alt.size() > MaxAltBytes) return m.Fail("picture: alt text longer than " + std::to_string(MaxAltBytes) + " bytes");
        if (!PlainUtf8(alt)) return m.Fail("picture: alt text that is not UTF-8 without control characters");
        issue.PictureAlts[int(issue.Pictures.size())] = alt;
    }
    return true;
}

// values N HEADING; HEADING; LABEL VALUE; ...: the numbers a chart picture listed before
// it shows.
bool ReadValuesLine(ManifestLine& m)
{
    IssueSource& issue = m.Issue;
    long v = 0;
    // The upper bound is the number of pictures so far, so a values line placed before the first
    // picture is always refused.
    if (!m.NumberAt(1, 1, long(issue.Pictures.size()), "the picture (one listed before it)", v)) return false;
    IssueSource::ChartValues values;
    if (!ChartItems(m.Text, values))
        return m.Fail("values: two column headings, then one \"label value\" a row, parted by \";\"");
    if (!PlainUtf8(values.LabelHeading + values.ValueHeading))
        return m.Fail("values: text that is not UTF-8 without control characters");
    for (const auto& [label, value] : values.Rows)
        if (!PlainUtf8(label + value)) return m.Fail("values: text that is not UTF-8 without control characters");
    // A second values line for the same picture replaces the first.
    issue.PictureValues[int(v)] = values;
    return true;
}

// picturegap, lead, tail, body: one file name each.
bool ReadFileLine(ManifestLine& m)
{
    const std::string& what = m.Keyword();
    IssueSource& issue = m.Issue;
    // Words are split at blanks, so a file name cannot contain one.
    if (m.Words.size() != 2) return m.Fail(what + ": one file name");
    (what == "picturegap" ? issue.PictureGap : what == "lead" ? issue.Lead : what == "tail" ? issue.Tail : issue.Body) =
        m.Words[1];
    return true;
}

// chunkwords WORD..., picturewords WORD...: a body's own tables.
bool ReadWordsLine(ManifestLine& m)
{
    // Words are appended, so a table may be spread over several lines; its length is checked once
    // all lines are read.
    std::vector<uint16_t>& words = m.Keyword() == "chunkwords" ? m.Issue.ChunkWords : m.Issue.PictureWords;
    long v = 0;
    for (size_t i = 1; i < m.Words.size(); ++i) {
        if (!m.NumberAt(i, 0, 65535, "each word", v)) return false;
        words.push_back(uint16_t(v));
    }
    return true;
}

// Every line the manifest may hold, by its first word.
struct ManifestKeyword {
    const char* Word;
    bool (*Read)(ManifestLine&);
};
// Several keywords share a reader, which tells them apart by m.Keyword() and often takes the last
// one in a plain else. A new keyword therefore needs its own branch in the reader as well as its
// row here, or its value lands in another field.
constexpr ManifestKeyword ManifestKeywords[] = {
    {"code", ReadHeadLine},          {"codehigh", ReadHeadLine},     {"mode", ReadHeadLine},
    {"flags", ReadHeadLine},         {"reserved", ReadHeadLine},     {"messages", ReadChunkLine},
    {"section", ReadChunkLine},      {"jump", ReadJumpLine},         {"layout", ReadLayoutLine},
    {"picture", ReadPictureLine},    {"pictureslots", ReadPictureLine}, {"pictureword", ReadPictureLine},
    {"values", ReadValuesLine},
    {"picturegap", ReadFileLine},    {"lead", ReadFileLine},         {"tail", ReadFileLine},
    {"body", ReadFileLine},          {"chunkwords", ReadWordsLine},  {"picturewords", ReadWordsLine},
};

// What the lines must give together, checked after the last one.
bool CheckWholeManifest(ManifestLine& m)
{
    const IssueSource& issue = m.Issue;
    m.Number = 0;
    if (!m.MessagesSeen) return m.Fail("the message catalogue is missing (messages file NAME)");
    if (issue.Sections.empty()) return m.Fail("no sections");
    if (!issue.Body.empty()) {
        // An issue with three sections needs five chunk words.
        if (issue.ChunkWords.size() != issue.Sections.size() + 2)
            return m.Fail("body: chunkwords needs " + std::to_string(issue.Sections.size() + 2) + " words");
        if (issue.PictureWords.size() > 50) return m.Fail("body: more than 50 picturewords");
        if (!issue.Lead.empty() || !issue.Tail.empty() || !issue.PictureGap.empty() || !issue.Pictures.empty() ||
            issue.PictureSlots >= 0 || issue.PictureWord >= 0)
            return m.Fail("body: the lead, the pictures and the tail are part of the body");
    }
    // Checked here because the lines may come in either order. "pictureslots 1" with "pictureword
    // 7" passes; adding a picture line makes it fail.
    if (issue.PictureWord >= 0 && (issue.PictureSlots != 1 || !issue.Pictures.empty()))
        return m.Fail("pictureword: only with pictureslots 1 and no picture");
    return true;
}

} // namespace

bool ParseManifest(const std::string& manifest, const std::string& dir, IssueSource& issue, std::string& error)
{
    // Clears whatever an earlier read left. Neither dir nor manifest may refer to a string inside
    // issue, as it would be wiped here before its use.
    issue = IssueSource();
    issue.Dir = dir;
    ManifestLine m{issue, error, 0, {}, {}, false};
    std::istringstream in(manifest);
    for (std::string text; std::getline(in, text);) {
        // Counted before blank and comment lines are skipped, so errors name the line as an editor
        // shows it.
        ++m.Number;
        // Lines ended by CR LF keep the CR after getline; left in, it would hide the closing quote
        // of an alt text.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // A '#' starts a comment anywhere, even within quotes. Without one, min turns npos into
        // the size, since erase throws on a position past the end.
        text.erase(std::min(text.find('#'), text.size()));
        m.Text = text;
        m.Words.clear();
        std::istringstream words(text);
        for (std::string word; words >> word;) m.Words.push_back(word);
        if (m.Words.empty()) continue;
        const ManifestKeyword* kind = std::find_if(std::begin(ManifestKeywords), std::end(ManifestKeywords),
                                                   [&](const ManifestKeyword& k) { return m.Keyword() == k.Word; });
        if (kind == std::end(ManifestKeywords)) return m.Fail("unknown line \"" + m.Keyword() + "\"");
        // The reader has already set the error through Fail.
        if (!kind->Read(m)) return false;
    }
    return CheckWholeManifest(m);
}

// Leaves out optional fields that hold their zero, empty or negative value, and writes pictures
// ahead of values because ReadValuesLine accepts only pictures already listed.
std::string WriteManifest(const IssueSource& issue)
{
    std::ostringstream out;
    // Finishes a line the caller has begun, including its line end.
    auto chunk = [&](const ChunkSource& c) {
        out << " file " << c.File;
        if (c.KeyWord) out << " key " << c.KeyWord;
        // Sections get their packed word even when it is 0; the messages chunk gets none.
        if (c.Number > 0) out << " packed " << c.PackedWord;
        if (!c.Stream.empty()) out << " stream " << c.Stream;
        // The cast prints a number; a uint8_t would go out as a character.
        if (c.PaddingGiven) out << " pad " << int(c.Padding);
        if (!c.RawChunk.empty()) out << " chunk " << c.RawChunk;
        if (!c.RawLoose.empty()) out << " loose " << c.RawLoose;
        out << "\n";
    };
    out << "# Issue source tree (see docs/issue-format.md).\n";
    out << "code " << issue.Code << "\n";
    // One nonzero byte is enough to write both, as the reader demands two numbers.
    if (issue.CodeHigh[0] || issue.CodeHigh[1]) out << "codehigh " << issue.CodeHigh[0] << " " << issue.CodeHigh[1] << "\n";
    out << "mode " << issue.ArchiveMode << "\n";
    if (issue.FlagWord) out << "flags " << issue.FlagWord << "\n";
    if (issue.ReservedWord) out << "reserved " << issue.ReservedWord << "\n";
    out << "messages";
    chunk(issue.Messages);
    for (const ChunkSource& c : issue.Sections) {
        out << "section " << c.Number << " start " << c.Start;
        chunk(c);
    }
    if (!issue.Jumps.empty()) {
        out << "jump";
        for (int16_t j : issue.Jumps) out << " " << j;
        out << "\n";
    }
    out << "# layout: first page, columns, title message, tint, background, font, column chars\n";
    for (const PageLayoutRecord& r : issue.Layouts)
        out << "layout " << int16_t(r.FirstPage) << " " << r.Columns << " " << r.TitleMessage << " " << r.Tint << " "
            << r.Background << " " << r.Font << " " << r.ColumnChars << "\n";
    if (issue.PictureSlots >= 0) out << "pictureslots " << issue.PictureSlots << "\n";
    if (issue.PictureWord >= 0) out << "pictureword " << issue.PictureWord << "\n";
    if (!issue.PictureGap.empty()) out << "picturegap " << issue.PictureGap << "\n";
    for (size_t i = 0; i < issue.Pictures.size(); ++i) {
        out << "picture " << issue.Pictures[i];
        // Keys count from 1, the index from 0. An empty text is still written, as a pair of
        // quotes, and so stays distinct from no alt text.
        if (const auto alt = issue.PictureAlts.find(int(i + 1)); alt != issue.PictureAlts.end())
            out << " alt \"" << alt->second << "\"";
        out << "\n";
    }
    for (const auto& [picture, values] : issue.PictureValues) {
        out << "values " << picture << " " << values.LabelHeading << "; " << values.ValueHeading;
        for (const auto& [label, value] : values.Rows) out << "; " << label << " " << value;
        out << "\n";
    }
    if (!issue.Lead.empty()) out << "lead " << issue.Lead << "\n";
    if (!issue.Tail.empty()) out << "tail " << issue.Tail << "\n";
    if (!issue.Body.empty()) {
        out << "body " << issue.Body << "\nchunkwords";
        for (uint16_t w : issue.ChunkWords) out << " " << w;
        // Written even with no words; ReadWordsLine takes a bare keyword as adding nothing.
        out << "\npicturewords";
        for (uint16_t w : issue.PictureWords) out << " " << w;
        out << "\n";
    }
    return out.str();
}
