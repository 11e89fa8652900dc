// cpz: the issue toolchain. Builds an issue archive from a source tree, extracts any
// readable archive back into a source tree, and shows what an archive holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "outputfile.h"
#include "platform/issuename.h"
#include "store/pack.h"
#include "store/sections.h"

// What cpz reads, each file's size checked before it is read: what the format can hold.
constexpr uint64_t MaxSourceTextBytes = 10 * uint64_t(SectionBufferSize) + 2;  // "\<ENDLIST>" is 10 characters a byte
constexpr uint64_t MaxStoredBytes = 65535;        // a chunk, a packed stream, a picture: one length word
constexpr uint64_t MaxPngBytes = 4u << 20;        // a PNG picture of the tree, ancillary chunks included
constexpr uint64_t MaxArchiveBytes = 16u << 20;   // an archive or a loose file, with whatever lies in its gaps
constexpr uint64_t MaxManifestBytes = 1u << 20;

// Source text (UTF-8 with escapes) to the bytes of the issue (code page 437), and back.
// A newline stands for CR LF; the file's last newline is not part of the text.
bool DecodeSourceText(const std::string& source, const std::string& file, Bytes& out, std::string& error);
std::string EncodeSourceText(const Bytes& bytes);

// One text chunk of the source: a section (1 .. n) or the message catalogue.
struct ChunkSource {
    int Number = 0;              // section number; 0 for the catalogue
    std::string File;            // text file, relative to the source tree
    int16_t Start = 0;           // start page word
    uint16_t KeyWord = 0;        // key table word (its low byte is the key in mode 1)
    uint16_t PackedWord = 1;     // 1: packed in the archive
    std::string Stream;          // packed bytes to keep, if they still give the text
    bool PaddingGiven = false;
    uint8_t Padding = 0;         // the undecoded last byte of a packed chunk
    std::string RawChunk;        // the chunk's bytes in the archive as they are
    std::string RawLoose;        // loose-file mode: the loose file as it is
    int Line = 0;                // manifest line
};

struct IssueSource {
    std::string Dir;             // the source tree
    // The tree's files in memory, by name, read instead of Dir's (extract checks its tree so
    // before it writes anything).
    const std::map<std::string, Bytes>* Files = nullptr;
    std::string Code = IssueArchiveStem;   // a tree that names no code
    uint16_t CodeHigh[2] = {};
    int16_t ArchiveMode = 1;
    uint16_t FlagWord = 0, ReservedWord = 0;
    ChunkSource Messages;
    std::vector<ChunkSource> Sections;
    std::vector<int16_t> Jumps;
    std::vector<PageLayoutRecord> Layouts;
    std::vector<std::string> Pictures;
    // The alternative text of a picture for the exports (by picture number, 1 ..), UTF-8,
    // from its `alt` field; "" marks a picture that only decorates. Not part of the archive.
    std::map<int, std::string> PictureAlts;
    // The numbers a picture of a chart shows (by picture number), from its `values` line: the
    // two column headings, then each row's label and value. Not part of the archive.
    struct ChartValues {
        std::string LabelHeading, ValueHeading;
        std::vector<std::pair<std::string, std::string>> Rows;
    };
    std::map<int, ChartValues> PictureValues;
    int PictureSlots = -1;       // -1: pictures + 1, or 0 without pictures
    long PictureWord = -1;       // one slot and no picture: word 0 as stored (-1: as computed)
    std::string PictureGap, Lead, Tail;
    // Loose-file mode only: the archive's bytes before the directory, kept as they are, with
    // the chunk and picture table words given as numbers (for archives whose chunk table
    // describes the loose files rather than the archive's own bytes).
    std::string Body;
    std::vector<uint16_t> ChunkWords, PictureWords;
};

bool ReadManifest(const std::string& dir, IssueSource& issue, std::string& error);
bool ParseManifest(const std::string& text, const std::string& dir, IssueSource& issue, std::string& error);
std::string WriteManifest(const IssueSource& issue);

using LooseFiles = std::vector<std::pair<std::string, Bytes>>;   // name, bytes

// The archive and, in loose-file mode, the loose files of a source tree.
bool BuildArchive(const IssueSource& issue, Bytes& archive, LooseFiles& loose, std::string& error,
                  std::vector<std::string>& warnings);
// Whether the reader takes the archive and its loose files: the directory, and every chunk
// its section loader can ever load (the catalogue, and each section that holds a page) with
// the page index and string table built from it. False with the problem, and in *chunk the
// chunk it lies in (0: the directory).
bool ReaderAccepts(const Bytes& archive, const LooseFiles& loose, std::string& problem, int* chunk = nullptr);
int BuildIssue(const std::string& srcDir, const std::string& outDir);
// cpz build --watch: BuildIssue now and after every change of the source tree (watch.cpp).
int WatchBuild(const std::string& srcDir, const std::string& outDir);
int ExtractIssue(const std::string& issueDir, const std::string& srcDir);
// Extract without the report: the tree is made and checked in memory first, so nothing is
// written unless it builds the same archive (and loose files) again. Every outcome but
// Written says why in error. ReaderRefuses: the reader would not take the archive;
// TreeCannotHold: a source tree cannot hold it (no section, an issue code that is no file
// name, a chunk the reader never loads that unpacks past 34815 bytes); NotRebuilt: the tree
// made would not give the archive back, a fault of cpz itself.
enum class ExtractOutcome { Written, CannotRead, ReaderRefuses, TreeCannotHold, NotRebuilt, WriteFailed };
ExtractOutcome ExtractTree(const std::string& issueDir, const std::string& srcDir, std::string& error,
                           std::vector<std::string>& warnings);

// The bytes of a PNG picture of the source tree as the packed bytes of the archive's picture
// store (error names what is wrong), and a stored picture back as the bytes of a PNG file:
// false when the PNG form would not give the same bytes again (the raw bytes are kept then).
bool PngToPicture(const Bytes& png, Bytes& packed, std::string& error);
bool PictureToPng(const Bytes& packed, Bytes& png);

// The effective key of a chunk, as the reader decodes it.
uint8_t EffectiveKey(const IssueSource& issue, const ChunkSource& chunk);
// Name of a loose file in loose-file mode.
std::string LooseName(const std::string& code, int section);

// Reading an issue with the reader's own code: ShowIssueOf reads the directory of the
// archive in `dir` (SetDosRoot to it; raw words and the file size on request) into the
// issue that cpz owns for its run and shows it (CurrentIssue); LoadForTool loads one
// section (0: the message catalogue) of it. Both say on standard error what is wrong, and
// where, when the reader would refuse the issue.
bool ShowIssueOf(const std::string& dir, DirectoryRawWords* raw = nullptr, uint32_t* archiveSize = nullptr);
bool LoadForTool(int16_t section, int16_t page);
void ToolExitHandler();

int DumpIssue(const std::string& dir);
int DumpIssueJson(const std::string& dir);

// A stored picture unpacked as the reader does: colour numbers, one byte a pixel (0 or 1
// for a one-bit picture), and its caption in code page 437. False when it does not decode.
struct StoredPicture {
    uint32_t Width = 0, Height = 0;
    bool OneBit = false;
    std::vector<uint8_t> Pixels;
    Bytes Caption;
};
bool DecodeStoredPicture(const Bytes& packed, StoredPicture& out);

// cpz html [--source SRCDIR] ISSUEDIR OUTDIR: the issue as a static site of one HTML file a
// page; the source tree gives the pictures their alternative texts.
int ExportHtml(const std::string& dir, const std::string& outDir, const std::string& sourceDir = "");
// cpz html --single-file [--source SRCDIR] ISSUEDIR OUT.html: the issue as one HTML file,
// pictures inlined.
int ExportSingleFile(const std::string& dir, const std::string& outFile, const std::string& sourceDir = "");
// cpz epub [--source SRCDIR] ISSUEDIR OUT.epub: the issue as an EPUB 3 book.
int ExportEpub(const std::string& dir, const std::string& outFile, const std::string& sourceDir = "");

// cpz search TEXT ISSUEDIR...: one line a hit, "CODE PAGE: line"; 0 with hits, 1 with none
// (or when an issue cannot be read), 2 for an empty text.
int SearchIssues(const std::string& text, const std::vector<std::string>& dirs);
// cpz notes ISSUEDIR [-o FILE]: every note of the issue as Markdown, to FILE or standard output.
int ListNotes(const std::string& dir, const std::string& outFile);
